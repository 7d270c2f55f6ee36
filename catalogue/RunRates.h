#pragma once
// How fast generation runs went on this computer, so that the check before a run can
// say how long the next one will take. The last few runs are kept per user, in the file
// that keeps the window's place.
#include <QString>
#include <vector>

namespace brevant {

struct GenerationOutcome;

/// One finished run: the models it wrote, the pictures it prepared, and its time.
struct RunSample {
    int models = 0;
    int pictures = 0;
    qint64 ms = 0;
};

/// A run's time worked out from the samples.
struct RunTimeEstimate {
    qint64 ms = 0;
    double msPerModel = 0;
    double msPerPicture = 0;
    int runsMeasured = 0; ///< 0: the stated defaults
};

class RunRates {
public:
    /// Before the first run: a model row with its indexes (a run without pictures
    /// writes about 25,000 a second on two cores) and a picture read, reduced and
    /// stored at "Normal" (about 25 a second).
    static constexpr double kDefaultMsPerModel = 0.05;
    static constexpr double kDefaultMsPerPicture = 40.0;
    /// How many runs are kept: enough to smooth one slow run, few enough to follow a
    /// new computer or a new picture share within a week.
    static constexpr int kKeptRuns = 8;

    RunRates() = default;
    explicit RunRates(std::vector<RunSample> samples) : m_samples(std::move(samples)) {}

    /// The samples kept in stateFile (none when the file or the group is missing).
    static RunRates read(const QString& stateFile);
    /// Adds a sample to stateFile, dropping the oldest beyond kKeptRuns. False when the
    /// file could not be written.
    static bool record(const QString& stateFile, const RunSample& sample);
    /// The sample of a run that finished and put its catalogue in place; a sample of
    /// nothing (which record() skips) for any other.
    static RunSample sampleOf(const GenerationOutcome& outcome);

    const std::vector<RunSample>& samples() const { return m_samples; }

    /// time = models × ms per model + pictures × ms per picture, the two rates fitted
    /// to the kept runs by least squares (never below zero). A rate the runs cannot
    /// tell (no run with pictures, or runs whose pictures and models kept one ratio)
    /// takes its default and the other one the rest of the time.
    RunTimeEstimate estimate(int models, int pictures) const;

private:
    std::vector<RunSample> m_samples;
};

} // namespace brevant
