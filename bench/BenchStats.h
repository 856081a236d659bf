#pragma once
// Order statistics of a set of measurements: medians and quartiles rather than
// means, so that one slow start (a page-in, a busy wineserver) moves nothing.

#include <cstddef>
#include <vector>

class CSamples
{
public:
    void Add(double d) { m_samples.push_back(d); }
    size_t Count() const { return m_samples.size(); }
    bool IsEmpty() const { return m_samples.empty(); }
    //! The i-th measurement, in the order they were added.
    double At(size_t i) const { return m_samples[i]; }

    //! The q-quantile (0..1), interpolated between neighbours; 0 when empty.
    double Quantile(double q) const;
    double Median() const { return Quantile(0.5); }
    double Lower() const { return Quantile(0.25); }
    double Upper() const { return Quantile(0.75); }
    double Min() const { return Quantile(0.0); }
    double Max() const { return Quantile(1.0); }

private:
    std::vector<double> m_samples;
};

//! A subject and its baseline measured in the same rounds (sample i of each is
//! round i): the subject's figure over the baseline's, round by round. Only as
//! many rounds as both have.
CSamples PerRoundRatios(const CSamples& subject, const CSamples& baseline);
//! The same, the subject's figure less the baseline's.
CSamples PerRoundDifferences(const CSamples& subject, const CSamples& baseline);

//! Every measurement times dFactor, in the same order.
CSamples Scaled(const CSamples& samples, double dFactor);
//! Byte counts as MiB.
inline CSamples Mebibytes(const CSamples& bytes)
{
    return Scaled(bytes, 1.0 / 1048576.0);
}
