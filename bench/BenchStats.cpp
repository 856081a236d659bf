#include "BenchStats.h"

#include <algorithm>

double CSamples::Quantile(double q) const
{
    if (m_samples.empty())
        return 0.0;
    std::vector<double> sorted(m_samples);
    std::sort(sorted.begin(), sorted.end());
    const double dPos = q * static_cast<double>(sorted.size() - 1);
    const size_t iLow = static_cast<size_t>(dPos);
    if (iLow + 1 >= sorted.size())
        return sorted.back();
    const double dFraction = dPos - static_cast<double>(iLow);
    return sorted[iLow] + (sorted[iLow + 1] - sorted[iLow]) * dFraction;
}

namespace
{
template <typename TCombine>
CSamples PerRound(const CSamples& subject, const CSamples& baseline, TCombine fnCombine)
{
    CSamples rounds;
    const size_t cRounds = std::min(subject.Count(), baseline.Count());
    for (size_t i = 0; i < cRounds; ++i)
        rounds.Add(fnCombine(subject.At(i), baseline.At(i)));
    return rounds;
}
} // namespace

CSamples PerRoundRatios(const CSamples& subject, const CSamples& baseline)
{
    return PerRound(subject, baseline, [](double dSubject, double dBase) { return dSubject / dBase; });
}

CSamples PerRoundDifferences(const CSamples& subject, const CSamples& baseline)
{
    return PerRound(subject, baseline, [](double dSubject, double dBase) { return dSubject - dBase; });
}

CSamples Scaled(const CSamples& samples, double dFactor)
{
    CSamples scaled;
    for (size_t i = 0; i < samples.Count(); ++i)
        scaled.Add(samples.At(i) * dFactor);
    return scaled;
}
