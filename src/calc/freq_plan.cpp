// The frequency plan behind "Calculate single".
#include "freq_plan.h"

#include "fp_env.h"

namespace xtal {

double CalcFreq(double TXfreq, double IFshift) {
    const double TempFreq =
        static_cast<double>(static_cast<long double>(TXfreq) + static_cast<long double>(IFshift));
    return TempFreq;
}

PlanResult calculatePlan(const PlanInput& in, const TFormatSettings& fs) {
    ExtendedScope scope;
    PlanResult out;
    out.OKtoPrint = false;
    // Read order decides which text an error names when several are bad.
    const double Xtal = readDouble(in.crystal, fs);
    const double LowerF = readDouble(in.lower, fs);
    const double UpperF = readDouble(in.upper, fs);
    const double Multiplier = readDouble(in.multiplier, fs);
    double TXfreq = storeDouble(static_cast<long double>(Xtal) * static_cast<long double>(Multiplier));
    const int32_t ComboNo = in.comboNo;

    // Nothing below can fail: every finite double rounds and writes within range.
    auto shown = [&](double v) { return ComboNo == 1 || (LowerF < v && v < UpperF); };
    auto show = [&](double v, std::string& field) {
        const double rounded = static_cast<double>(RoundTo(v, -3));
        field = FloatToStr(rounded, fs);
        out.OKtoPrint = true;
        return rounded;
    };

    if (shown(TXfreq)) {
        // The receivers below are computed from the rounded transmitter value.
        TXfreq = show(TXfreq, out.fields[0]);
    } else {
        out.fields[0] = kNotApplicable;
    }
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

PlanResult calculateSingle(const PlanInput& in, ResultsTable& table, const TFormatSettings& fs) {
    PlanResult r = calculatePlan(in, fs);
    if (r.OKtoPrint) {
        AddRowToStringGrid(table, {in.crystal, r.fields[0], r.fields[1], r.fields[2], r.fields[3],
                                   r.fields[4]});
    }
    return r;
}

}  // namespace xtal
