#include "RunRates.h"

#include "GenerationRun.h"

#include <QSettings>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace brevant {

namespace {

const char* const kGroup = "RunRates";
const char* const kKey = "runs";

// A sample is kept as "models:pictures:milliseconds".
QString sampleText(const RunSample& s) { return QStringLiteral("%1:%2:%3").arg(s.models).arg(s.pictures).arg(s.ms); }

bool parseSample(const QString& text, RunSample* out) {
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 3) return false;
    bool ok[3] = {};
    RunSample s;
    s.models = parts[0].toInt(&ok[0]);
    s.pictures = parts[1].toInt(&ok[1]);
    s.ms = parts[2].toLongLong(&ok[2]);
    // A hand-edited or cut line is left out rather than spoiling the fit.
    if (!(ok[0] && ok[1] && ok[2]) || s.models < 0 || s.pictures < 0 || s.ms <= 0 || s.models + s.pictures == 0)
        return false;
    *out = s;
    return true;
}

} // namespace

RunRates RunRates::read(const QString& stateFile) {
    QSettings file(stateFile, QSettings::IniFormat);
    file.beginGroup(QLatin1String(kGroup));
    std::vector<RunSample> samples;
    for (const QString& text : file.value(QLatin1String(kKey)).toStringList()) {
        RunSample s;
        if (parseSample(text, &s)) samples.push_back(s);
    }
    if (samples.size() > size_t(kKeptRuns)) samples.erase(samples.begin(), samples.end() - kKeptRuns);
    return RunRates(std::move(samples));
}

bool RunRates::record(const QString& stateFile, const RunSample& sample) {
    if (sample.ms <= 0 || sample.models + sample.pictures <= 0) return true;
    std::vector<RunSample> samples = read(stateFile).m_samples;
    samples.push_back(sample);
    if (samples.size() > size_t(kKeptRuns)) samples.erase(samples.begin(), samples.end() - kKeptRuns);
    QStringList texts;
    for (const RunSample& s : samples) texts << sampleText(s);
    QSettings file(stateFile, QSettings::IniFormat);
    file.beginGroup(QLatin1String(kGroup));
    file.setValue(QLatin1String(kKey), texts);
    file.endGroup();
    file.sync();
    return file.status() == QSettings::NoError;
}

RunSample RunRates::sampleOf(const GenerationOutcome& outcome) {
    // Only a run that went the whole way says how long a whole run takes.
    if (!outcome.started || outcome.cancelled || outcome.stopped || outcome.failed || !outcome.errorMessage.isEmpty() ||
        !outcome.report.modelsWritten)
        return {};
    const RunReport& r = outcome.report;
    RunSample s;
    s.models = r.modelsInserted + r.modelsUpdated + r.modelsSkipped;
    // A picture taken over from the catalogue the run replaced costs about what a row
    // costs: only the pictures prepared count as pictures.
    s.pictures = r.picturesStored - r.picturesReused + int(r.picturesRefused.size());
    s.ms = r.elapsedMs;
    return s;
}

RunTimeEstimate RunRates::estimate(int models, int pictures) const {
    RunTimeEstimate e;
    e.msPerModel = kDefaultMsPerModel;
    e.msPerPicture = kDefaultMsPerPicture;
    e.runsMeasured = int(m_samples.size());
    if (!m_samples.empty()) {
        // Least squares of t = a·m + b·p over the samples.
        double mm = 0, mp = 0, pp = 0, mt = 0, pt = 0, sumM = 0, sumP = 0, sumT = 0;
        for (const RunSample& s : m_samples) {
            const double m = s.models, p = s.pictures, t = double(s.ms);
            mm += m * m;
            mp += m * p;
            pp += p * p;
            mt += m * t;
            pt += p * t;
            sumM += m;
            sumP += p;
            sumT += t;
        }
        const double det = mm * pp - mp * mp;
        // Runs whose pictures were always the same share of their models cannot tell
        // the two rates apart: their determinant is (next to) zero.
        const bool separable = det > 1e-9 * mm * pp;
        double a = -1, b = -1;
        if (separable) {
            a = (mt * pp - pt * mp) / det;
            b = (pt * mm - mt * mp) / det;
        }
        if (!separable || a < 0 || b < 0) {
            if (sumP == 0) {
                a = sumT / sumM;
                b = kDefaultMsPerPicture;
            } else if (sumM == 0) {
                a = kDefaultMsPerModel;
                b = sumT / sumP;
            } else {
                // The pictures take what the models at their default leave; when the
                // models alone took longer, the models take it all.
                a = kDefaultMsPerModel;
                b = (sumT - a * sumM) / sumP;
                if (b < 0) {
                    b = 0;
                    a = sumT / sumM;
                }
            }
        }
        e.msPerModel = a;
        e.msPerPicture = b;
    }
    e.ms = qint64(std::llround(e.msPerModel * models + e.msPerPicture * pictures));
    return e;
}

} // namespace brevant
