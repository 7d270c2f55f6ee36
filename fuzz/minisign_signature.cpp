// A downloaded ".minisig" text on any bytes, checked against a file list with the key
// the update check trusts here. A signature that passes must fail for the same file
// with one byte more, and every refusal says why. The same bytes are also read as a
// public key, as the build settings give one.
#include "FuzzSupport.h"
#include "update/MinisignVerifier.h"

using namespace brevant;
using namespace brevant::fuzz;

namespace {

// A key made for these inputs only; the corpus holds signatures of kSignedFile by it.
const char* const kPublicKey = "RWSb6lv72meAe0OJ/Lkk2rQmUo1FsJZbyMtHRt/fQ5qqmy+ZPXyXZ/sn";
const char* const kSignedFile = "Brevant.zip,1234,\nbrevant,0,%APPDIR%\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = bytesOf(data, size);
    static const MinisignVerifier trusted(QString::fromLatin1(kPublicKey));
    FUZZ_CHECK(trusted.hasKey(), QString());
    const QByteArray file(kSignedFile);

    QString reason;
    if (trusted.verify(file, input, &reason)) {
        FUZZ_CHECK(reason.isEmpty(), reason);
        FUZZ_CHECK(!trusted.verify(file + '\n', input, &reason), QStringLiteral("one signature fits two files"));
        FUZZ_CHECK(!reason.isEmpty(), QString());
    } else {
        FUZZ_CHECK(!reason.isEmpty(), QString());
    }

    const MinisignVerifier other(QString::fromLatin1(input));
    QString otherReason;
    const bool passes = other.verify(file, input, &otherReason);
    FUZZ_CHECK(passes || !otherReason.isEmpty(), QString());
    FUZZ_CHECK(other.hasKey() || !passes, QString());
    return 0;
}
