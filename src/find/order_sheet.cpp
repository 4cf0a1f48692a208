// The order sheet: the box's crystals assigned to a radio's needs, and the sheet's rows.
#include "order_sheet.h"

#include <lemon/network_simplex.h>
#include <lemon/preflow.h>
#include <lemon/smart_graph.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "errors.h"

namespace xtal {

BoxCount boxCount(std::string_view label) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    BoxCount out{1, label};
    std::size_t end = 0;
    while (end < label.size() && !blank(label[end])) ++end;
    const std::string_view word = label.substr(0, end);
    if (word.size() < 2 || word.size() > 5 || (word[0] != 'x' && word[0] != 'X')) return out;
    uint32_t n = 0;
    for (const char c : word.substr(1)) {
        if (c < '0' || c > '9') return out;
        n = n * 10 + static_cast<uint32_t>(c - '0');
    }
    if (n < 1) return out;
    std::size_t rest = end;
    while (rest < label.size() && blank(label[rest])) ++rest;
    return {n, label.substr(rest)};
}

namespace {

// The edges that can matter. Needs and crystals fall into groups joined by edges; a need of a
// group of k needs takes, in every best assignment, one of its cheapest edges whose crystals
// hold k or more (the others of its group fill at most k - 1 of those, so a cheaper one, or
// one as cheap to a lower crystal, would be free). Cheapest by cost, then by the crystal's
// index, a pair repeated counting once; crystals that hold none are left out. A box of a
// million lines gives each need hundreds of edges, but a group is a few neighbouring channels.
std::vector<std::size_t> usefulEdges(std::size_t needs, std::span<const uint32_t> capacity,
                                     std::span<const AssignmentEdge> edges,
                                     const std::vector<int64_t>& units) {
    std::vector<std::size_t> parent(needs + capacity.size());
    for (std::size_t v = 0; v < parent.size(); ++v) parent[v] = v;
    auto root = [&](std::size_t v) {
        while (parent[v] != v) v = parent[v] = parent[parent[v]];
        return v;
    };
    std::vector<std::vector<std::size_t>> of(needs);
    for (std::size_t e = 0; e < edges.size(); ++e) {
        if (capacity[edges[e].crystal] == 0) continue;
        of[edges[e].need].push_back(e);
        parent[root(edges[e].need)] = root(needs + edges[e].crystal);
    }
    std::vector<std::size_t> needsIn(parent.size(), 0);
    for (std::size_t i = 0; i < needs; ++i) ++needsIn[root(i)];
    std::vector<std::size_t> lastNeed(capacity.size(), SIZE_MAX);
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < needs; ++i) {
        std::sort(of[i].begin(), of[i].end(), [&](std::size_t a, std::size_t b) {
            if (units[a] != units[b]) return units[a] < units[b];
            if (edges[a].crystal != edges[b].crystal) return edges[a].crystal < edges[b].crystal;
            return a < b;
        });
        const std::size_t want = needsIn[root(i)];
        std::size_t room = 0;
        for (const std::size_t e : of[i]) {
            if (room >= want) break;
            const std::size_t c = edges[e].crystal;
            if (lastNeed[c] == i) continue;
            lastNeed[c] = i;
            kept.push_back(e);
            room += capacity[c];
        }
    }
    std::sort(kept.begin(), kept.end());
    return kept;
}

}  // namespace

// The assignment is a flow: source -> need (capacity 1), need -> crystal (capacity 1, cost the
// pull in units of 0.0001 ppm), crystal -> sink (capacity: how many the box holds).
//
// Serving the most needs comes first, whatever the pulls. Rather than an "order" arc whose
// cost outweighs every sum of pulls (a million needs at 100000 ppm would need costs beyond
// 64 bits), the two aims are taken one after the other: a maximum flow gives the most needs
// that can be served, K, and a minimum-cost flow of exactly K units (LEMON's network simplex)
// the least total pull among those. Its costs stay within K x the largest pull.
//
// Ties: every optimal flow differs from the one found by cycles of zero cost in the residual
// graph, and with the simplex's potentials a cycle has zero cost exactly when each of its
// arcs has a reduced cost of zero. So need by need in order, with the needs before it held,
// the lowest crystal it can take is the lowest one from which such a cycle leads back to the
// need; the cycle is applied and the need is held. The count and the total stay as they are.
std::vector<std::optional<std::size_t>> minCostAssignment(std::size_t needs,
                                                          std::span<const uint32_t> capacity,
                                                          std::span<const AssignmentEdge> edges) {
    using Graph = lemon::SmartDigraph;
    using Cost = int64_t;
    using Flow = int32_t;
    std::vector<std::optional<std::size_t>> out(needs);
    if (needs == 0 || edges.empty()) return out;

    const std::size_t nodeCount = needs + capacity.size() + 2;
    const std::size_t arcCount = needs + edges.size() + capacity.size();
    if (nodeCount > static_cast<std::size_t>(INT_MAX / 2) ||
        arcCount > static_cast<std::size_t>(INT_MAX / 2))
        throw Error("The order sheet has too many needs and crystals to assign");
    // A cost of 0.0001 ppm steps; a potential sums at most one cost per node, and the
    // simplex's artificial arcs take half the range above that.
    Cost largest = 0;
    std::vector<Cost> units(edges.size());
    for (std::size_t e = 0; e < edges.size(); ++e) {
        const AssignmentEdge& edge = edges[e];
        if (edge.need >= needs || edge.crystal >= capacity.size())
            throw Error("An assignment edge refers to no need or crystal");
        const double cost = std::fabs(edge.cost);
        if (!(cost <= 10 * kMaxTolerancePpm))
            throw Error("An assignment edge's pull is beyond any tolerance");
        units[e] = std::llround(cost * 1e4);
        largest = std::max(largest, units[e]);
    }
    if (largest > 0 &&
        static_cast<Cost>(nodeCount) > std::numeric_limits<Cost>::max() / 4 / largest)
        throw Error("The order sheet has too many needs and crystals to assign");

    const std::vector<std::size_t> useful = usefulEdges(needs, capacity, edges, units);

    Graph g;
    g.reserveNode(static_cast<int>(nodeCount));
    g.reserveArc(static_cast<int>(arcCount));
    const Graph::Node source = g.addNode(), sink = g.addNode();
    std::vector<Graph::Node> needNode(needs), crystalNode(capacity.size());
    for (auto& n : needNode) n = g.addNode();
    // Only the crystals of the useful edges take part, in their order.
    std::vector<char> takesPart(capacity.size(), 0);
    for (const std::size_t e : useful) takesPart[edges[e].crystal] = 1;
    for (std::size_t c = 0; c < capacity.size(); ++c) {
        if (takesPart[c]) crystalNode[c] = g.addNode();
    }
    Graph::ArcMap<Flow> cap(g);
    Graph::ArcMap<Cost> cost(g, 0);
    std::vector<Graph::Arc> sourceArc(needs), edgeArc(edges.size());
    for (std::size_t i = 0; i < needs; ++i) {
        sourceArc[i] = g.addArc(source, needNode[i]);
        cap[sourceArc[i]] = 1;
    }
    for (const std::size_t e : useful) {
        edgeArc[e] = g.addArc(needNode[edges[e].need], crystalNode[edges[e].crystal]);
        cap[edgeArc[e]] = 1;
        cost[edgeArc[e]] = units[e];
    }
    for (std::size_t c = 0; c < capacity.size(); ++c) {
        if (!takesPart[c]) continue;
        const Graph::Arc a = g.addArc(crystalNode[c], sink);
        // No crystal serves more needs than there are.
        cap[a] = static_cast<Flow>(std::min<std::size_t>(capacity[c], needs));
    }

    Flow served = 0;
    {
        lemon::Preflow<Graph, Graph::ArcMap<Flow>> most(g, cap, source, sink);
        most.runMinCut();
        served = most.flowValue();
    }
    if (served == 0) return out;

    // The residual graph of the optimal flow, restricted to arcs of zero reduced cost; the
    // simplex is let go once it is read, so that its arrays and these are not held at once.
    const std::size_t arcs = static_cast<std::size_t>(g.maxArcId()) + 1;
    const std::size_t nodes = static_cast<std::size_t>(g.maxNodeId()) + 1;
    std::vector<Flow> flow(arcs), capOf(arcs);
    std::vector<int> from(arcs), to(arcs);
    std::vector<char> tight(arcs);
    {
        lemon::NetworkSimplex<Graph, Flow, Cost> simplex(g);
        simplex.upperMap(cap).costMap(cost).stSupply(source, sink, served);
        if (simplex.run() != lemon::NetworkSimplex<Graph, Flow, Cost>::OPTIMAL)
            throw Error("The order sheet's assignment found no solution");
        for (Graph::ArcIt a(g); a != lemon::INVALID; ++a) {
            const auto id = static_cast<std::size_t>(g.id(a));
            flow[id] = simplex.flow(a);
            capOf[id] = cap[a];
            from[id] = g.id(g.source(a));
            to[id] = g.id(g.target(a));
            // The simplex's potentials may lie near its artificial cost, half the range: the
            // difference is taken wider.
            __extension__ typedef __int128 Wide;
            tight[id] = static_cast<Wide>(cost[a]) + simplex.potential(g.source(a)) -
                            simplex.potential(g.target(a)) ==
                        0;
        }
    }
    // Each node's tight arcs, in and out, in arc order: first[v] .. first[v + 1] in incident.
    std::vector<std::size_t> first(nodes + 1, 0);
    for (std::size_t id = 0; id < arcs; ++id) {
        if (!tight[id]) continue;
        ++first[static_cast<std::size_t>(from[id]) + 1];
        ++first[static_cast<std::size_t>(to[id]) + 1];
    }
    for (std::size_t v = 0; v < nodes; ++v) first[v + 1] += first[v];
    std::vector<int> incident(first[nodes]);
    {
        std::vector<std::size_t> fill(first.begin(), first.end() - 1);
        for (std::size_t id = 0; id < arcs; ++id) {
            if (!tight[id]) continue;
            incident[fill[static_cast<std::size_t>(from[id])]++] = static_cast<int>(id);
            incident[fill[static_cast<std::size_t>(to[id])]++] = static_cast<int>(id);
        }
    }
    // The crystal a need takes now, and the crystal of each of its arcs.
    std::vector<std::vector<std::size_t>> edgesOf(needs);
    for (const std::size_t e : useful) edgesOf[edges[e].need].push_back(e);
    auto current = [&](std::size_t i) -> std::size_t {
        for (const std::size_t e : edgesOf[i]) {
            if (flow[static_cast<std::size_t>(g.id(edgeArc[e]))]) return edges[e].crystal;
        }
        return SIZE_MAX;
    };
    std::vector<char> held(nodes, 0);
    std::vector<int> via(nodes, -1);  // the arc by which a node reaches the need, as a residual arc
    std::vector<std::size_t> seen(nodes, SIZE_MAX);
    std::vector<int> queue;
    for (std::size_t i = 0; i < needs; ++i) {
        const int needId = g.id(needNode[i]);
        const std::size_t now = current(i);
        std::size_t best = SIZE_MAX;
        for (const std::size_t e : edgesOf[i]) {
            const auto a = static_cast<std::size_t>(g.id(edgeArc[e]));
            if (tight[a] && flow[a] == 0 && edges[e].crystal < now)
                best = std::min(best, edges[e].crystal);
        }
        if (best != SIZE_MAX) {
            // Backwards from the need: the nodes from which a tight residual path leads to it,
            // passing no held need. It ends early once the lowest crystal the need could take
            // is reached: none can do better (a box of repeated lines has ties everywhere).
            const auto lowest = static_cast<std::size_t>(g.id(crystalNode[best]));
            queue.assign(1, needId);
            seen[static_cast<std::size_t>(needId)] = i;
            for (std::size_t q = 0; q < queue.size() && seen[lowest] != i; ++q) {
                const int w = queue[q];
                const auto wi = static_cast<std::size_t>(w);
                for (std::size_t k = first[wi]; k < first[wi + 1]; ++k) {
                    const int a = incident[k];
                    const auto id = static_cast<std::size_t>(a);
                    // A residual arc v -> w: forward with room, or backward with flow.
                    int v;
                    if (to[id] == w && flow[id] < capOf[id]) {
                        v = from[id];
                    } else if (from[id] == w && flow[id] > 0) {
                        v = to[id];
                    } else {
                        continue;
                    }
                    const auto vi = static_cast<std::size_t>(v);
                    if (seen[vi] == i || held[vi]) continue;
                    seen[vi] = i;
                    via[vi] = a;
                    queue.push_back(v);
                    // The sink's arcs come in crystal order: the lowest is met early.
                    if (vi == lowest) break;
                }
            }
            std::size_t chosen = SIZE_MAX, chosenEdge = 0;
            for (const std::size_t e : edgesOf[i]) {
                const auto a = static_cast<std::size_t>(g.id(edgeArc[e]));
                const auto c = static_cast<std::size_t>(g.id(crystalNode[edges[e].crystal]));
                if (tight[a] && flow[a] == 0 && edges[e].crystal < now && seen[c] == i &&
                    edges[e].crystal < chosen) {
                    chosen = edges[e].crystal;
                    chosenEdge = e;
                }
            }
            if (chosen != SIZE_MAX) {
                flow[static_cast<std::size_t>(g.id(edgeArc[chosenEdge]))] = 1;
                for (int v = g.id(crystalNode[chosen]); v != needId;) {
                    const auto id = static_cast<std::size_t>(via[static_cast<std::size_t>(v)]);
                    if (from[id] == v) {
                        ++flow[id];
                        v = to[id];
                    } else {
                        --flow[id];
                        v = from[id];
                    }
                }
            }
        }
        held[static_cast<std::size_t>(needId)] = 1;
    }
    for (const std::size_t e : useful) {
        if (flow[static_cast<std::size_t>(g.id(edgeArc[e]))]) out[edges[e].need] = edges[e].crystal;
    }
    return out;
}

OrderSheet assignCrystals(const CrystalFinder& finder, std::span<const CrystalMatch> matches) {
    std::vector<uint32_t> capacity(finder.keptCrystals(), 1);
    std::vector<AssignmentEdge> edges;
    edges.reserve(matches.size());
    for (const CrystalMatch& m : matches) {
        capacity.at(m.crystal) = boxCount(finder.crystalLabel(m)).count;
        edges.push_back({m.need, m.crystal, std::fabs(m.pullPpm)});
    }
    const std::vector<std::optional<std::size_t>> crystalOf =
        minCostAssignment(finder.needs().size(), capacity, edges);

    OrderSheet sheet;
    sheet.served.resize(crystalOf.size());
    for (std::size_t k = 0; k < matches.size(); ++k) {
        const CrystalMatch& m = matches[k];
        // One match per need and crystal; the first stands for any repeat.
        if (crystalOf[m.need] == m.crystal && !sheet.served[m.need]) {
            sheet.served[m.need] = k;
            ++sheet.servedCount;
            sheet.totalPullPpm += std::fabs(m.pullPpm);
        }
    }
    return sheet;
}

namespace {

constexpr std::array<RowColumn, 7> kSheetColumns = {{
    {"Name", "name", false},
    {"Channel", "channel", true},
    {"Role", "role", false},
    {"Crystal needed", "needed", true},
    {"Box crystal", "box_crystal", false},
    {"Label", "label", false},
    {"Pull ppm", "pull_ppm", true},
}};

// An empty pull (a need to order) is null in JSON: this cell stands for it there, a text no
// pull is ever written as.
constexpr std::string_view kNoPull = "\x1f";

std::string countOf(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

OrderSheetRows::OrderSheetRows(const CrystalFinder& finder, std::span<const CrystalMatch> matches,
                               const OrderSheet& sheet)
    : finder_(finder), matches_(matches), sheet_(sheet) {}

std::size_t OrderSheetRows::size() const {
    return finder_.needs().size();
}

std::span<const RowColumn> OrderSheetRows::columns() const {
    return kSheetColumns;
}

std::vector<std::string> OrderSheetRows::cells(std::size_t row, const TFormatSettings& fs) const {
    const CrystalNeed& need = finder_.needs()[row];
    std::vector<std::string> out;
    out.reserve(kSheetColumns.size());
    out.push_back(finder_.channels()[need.channel].name);
    out.push_back(hertzText(finder_.channelOf(need), fs));
    out.push_back(finder_.roles()[need.role].title);
    out.push_back(finder_.neededCrystalText(need, fs));
    const std::optional<std::size_t> served =
        row < sheet_.served.size() ? sheet_.served[row] : std::nullopt;
    if (!served) {
        out.emplace_back("order");
        out.emplace_back();
        out.emplace_back();
        return out;
    }
    const CrystalMatch& m = matches_[*served];
    out.emplace_back(finder_.crystalText(m));
    out.emplace_back(boxCount(finder_.crystalLabel(m)).label);
    out.push_back(fixedText(m.pullPpm, 2, true, fs));
    return out;
}

std::string OrderSheetRows::summaryText() const {
    const std::size_t needs = size();
    return countOf(finder_.channels().size(), "channel", "channels") + ", " +
           countOf(needs, "need", "needs") + ": " + std::to_string(sheet_.servedCount) +
           " served from the box, " + std::to_string(needs - sheet_.servedCount) + " to order";
}

void OrderSheetRows::write(std::string& out, RowFormat format, bool header,
                           const TFormatSettings& fs) const {
    const bool json = format == RowFormat::Json;
    const RowWriter writer(format, kSheetColumns, json ? kNoPull : std::string_view{},
                           fs.separator());
    writer.header(out, header);
    std::vector<std::string_view> views;
    for (std::size_t r = 0; r < size(); ++r) {
        std::vector<std::string> texts = cells(r, fs);
        if (json && texts.back().empty()) texts.back() = kNoPull;
        views.assign(texts.begin(), texts.end());
        writer.row(out, views);
    }
    const std::string needs = std::to_string(size());
    const std::string served = std::to_string(sheet_.servedCount);
    const std::string toOrder = std::to_string(size() - sheet_.servedCount);
    if (json) {
        static constexpr std::array<RowColumn, 3> kSummary = {{
            {"Needs", "needs", true},
            {"Served from the box", "served", true},
            {"To order", "to_order", true},
        }};
        const std::array<std::string_view, 3> counts = {needs, served, toOrder};
        RowWriter(format, kSummary).row(out, counts);
        return;
    }
    static constexpr std::array<RowColumn, 2> kPair = {{{"", "", false}, {"", "", true}}};
    const RowWriter pairs(format, kPair);
    out.append(format == RowFormat::Csv ? "\r\n" : "\n");
    const std::array<std::array<std::string_view, 2>, 3> lines = {{
        {"Needs", needs},
        {"Served from the box", served},
        {"To order", toOrder},
    }};
    for (const auto& line : lines) pairs.row(out, line);
}

}  // namespace xtal
