// The frequency plan behind "Calculate single".
#include "freq_plan.h"

#include "errors.h"
#include "fp_env.h"

namespace xtal {

double CalcFreq(double TXfreq, double IFshift) {
    // The sum rounds to double once, here. No ExtendedScope is opened, so under x87 the caller's
    // control word governs the addition; calculatePlan calls this with its scope held.
    const double TempFreq =
        static_cast<double>(static_cast<Extended>(TXfreq) + static_cast<Extended>(IFshift));
    return TempFreq;
}

PlanSettings preparePlanSettings(std::string_view lower, std::string_view upper,
                                 std::string_view multiplier, int32_t comboNo,
                                 const TFormatSettings& fs) {
    PlanSettings ps;
    ps.comboNo = comboNo;
    // Reading stops at the first bad text, so lower wins over upper and upper over multiplier.
    // Values not yet read stay 0, and callers must look at error before using them.
    try {
        ps.LowerF = readDouble(lower, fs);
        ps.UpperF = readDouble(upper, fs);
        ps.Multiplier = readDouble(multiplier, fs);
    } catch (const Error&) {
        ps.error = std::current_exception();
    }
    return ps;
}

PlanResult calculatePlan(std::string_view crystal, const PlanSettings& ps,
                         const TFormatSettings& fs) {
    // Covers the product and the CalcFreq sums below; the destructor restores the control word on
    // a throw too.
    ExtendedScope scope;
    PlanResult out;
    out.OKtoPrint = false;
    // Read order decides which text an error names when several are bad: the crystal
    // first, then lower, upper and multiplier (whose error the settings hold).
    const double Xtal = readDouble(crystal, fs);
    if (ps.error) std::rethrow_exception(ps.error);
    const double LowerF = ps.LowerF;
    const double UpperF = ps.UpperF;
    // A product beyond double's range throws EOverflow here, before any field is written.
    double TXfreq =
        storeDouble(static_cast<Extended>(Xtal) * static_cast<Extended>(ps.Multiplier));
    const int32_t ComboNo = ps.comboNo;

    // Nothing below can fail: every finite double rounds and writes within range.
    auto shown = [&](double v) { return ComboNo == 1 || (LowerF < v && v < UpperF); };
    auto show = [&](double v, std::string& field) {
        Extended thousandths = 0;
        const double rounded = static_cast<double>(RoundTo3(v, thousandths));
        char text[kFloatTextMax];
        field.assign(text, FloatToStrRounded3(rounded, thousandths, text, fs));
        out.OKtoPrint = true;
        return rounded;
    };

    // The test uses the unrounded value and excludes both limits: with an upper limit of 148,
    // 147.9999 passes and is shown as 148, while 148 itself gives N/A.
    if (shown(TXfreq)) {
        // The receivers below are computed from the rounded transmitter value.
        TXfreq = show(TXfreq, out.fields[0]);
    } else {
        // TXfreq stays unrounded in this branch, and the receivers start from that.
        out.fields[0] = kNotApplicable;
    }
    // The order fixes fields 1 to 4: a TXfreq of 100 gives 110.7, 89.3, 121.4 and 78.6.
    static constexpr double kShifts[4] = {kIF1, -kIF1, kIF2, -kIF2};
    for (int i = 0; i < 4; ++i) {
        const double value = CalcFreq(TXfreq, kShifts[i]);
        if (shown(value)) {
            show(value, out.fields[static_cast<std::size_t>(i + 1)]);
        } else {
            out.fields[static_cast<std::size_t>(i + 1)] = kNotApplicable;
        }
    }
    return out;
}

// Settings are prepared first, yet a bad crystal is still reported first because their error is
// only held.
PlanResult calculatePlan(const PlanInput& in, const TFormatSettings& fs) {
    return calculatePlan(
        in.crystal, preparePlanSettings(in.lower, in.upper, in.multiplier, in.comboNo, fs), fs);
}

PlanResult calculateSingle(std::string_view crystal, const PlanSettings& settings,
                           ResultsTable& table, const TFormatSettings& fs) {
    PlanResult r = calculatePlan(crystal, settings, fs);
    // One receiver inside the band is enough for a row, even when the transmitter is N/A.
    if (r.OKtoPrint) {
        AddRowToStringGrid(
            table, {crystal, r.fields[0], r.fields[1], r.fields[2], r.fields[3], r.fields[4]});
    }
    return r;
}

PlanResult calculateSingle(const PlanInput& in, ResultsTable& table, const TFormatSettings& fs) {
    return calculateSingle(in.crystal,
                           preparePlanSettings(in.lower, in.upper, in.multiplier, in.comboNo, fs),
                           table, fs);
}

}  // namespace xtal
