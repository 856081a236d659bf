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
