// Signatures made by the minisign tool itself are checked against the program's key.
#include "UpdateTestSupport.h"
#include "update/MinisignVerifier.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace brevant::test {
namespace {

// The two keys are created once and shared by every test in the suite; a failed ASSERT in
// SetUpTestSuite is reported before any test runs.
class MinisignVerifierTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        key = new SigningKey;
        other = new SigningKey;
        QString error;
        ASSERT_TRUE(key->create(&error)) << error.toStdString();
        ASSERT_TRUE(other->create(&error)) << error.toStdString();
    }
    static void TearDownTestSuite() {
        delete key;
        delete other;
    }

    /// Signs data with the given key; returns the .minisig text.
    QByteArray signedBy(const SigningKey& k, const QByteArray& data, bool legacy = false) {
        // Each call signs a new numbered file, so a later signature never overwrites an earlier
        // one's .minisig.
        const QString file = dir.filePath(QStringLiteral("f%1.bin").arg(++counter));
        EXPECT_TRUE(writeFile(file, data));
        EXPECT_TRUE(k.sign(file, legacy, QStringLiteral("release 1.2.3.5")));
        return readFile(file + QStringLiteral(".minisig"));
    }

    static SigningKey* key;
    static SigningKey* other;
    QTemporaryDir dir;
    int counter = 0;
};
SigningKey* MinisignVerifierTest::key = nullptr;
SigningKey* MinisignVerifierTest::other = nullptr;

// Changes only the trusted comment, which the global signature also covers, so the file data still
// matches but verification must fail.
QByteArray alterTrustedComment(QByteArray sig) {
    return sig.replace("trusted comment: release 1.2.3.5", "trusted comment: release 9.9.9.9");
}

TEST_F(MinisignVerifierTest, AcceptsOnlyUntouchedFilesSignedByTheKey) {
    const QByteArray data("PK\x03\x04 archive bytes\n", 21);
    const QByteArray prehashed = signedBy(*key, data);
    const QByteArray legacy = signedBy(*key, data, true);
    // Both forms are really produced: "ED" signs the file's hash, "Ed" the file.
    ASSERT_EQ(QByteArray::fromBase64(prehashed.split('\n').value(1)).left(2), QByteArray("ED"));
    ASSERT_EQ(QByteArray::fromBase64(legacy.split('\n').value(1)).left(2), QByteArray("Ed"));

    struct Case {
        const char* what;
        QString publicKey;
        QByteArray data;
        QByteArray signature;
        bool valid;
    };
    // Each row changes one thing from the valid prehashed case: key form, data, trusted comment,
    // signer or signature text. The last two show that a missing or unreadable key refuses every
    // signature.
    const Case cases[] = {
        {"prehashed", key->publicKeyLine(), data, prehashed, true},
        {"legacy", key->publicKeyLine(), data, legacy, true},
        {"key given as the whole .pub file", key->publicKeyFileText(), data, prehashed, true},
        {"file changed", key->publicKeyLine(), data + "x", prehashed, false},
        {"legacy, file changed", key->publicKeyLine(), data + "x", legacy, false},
        {"trusted comment changed", key->publicKeyLine(), data, alterTrustedComment(prehashed), false},
        {"signed by another key", key->publicKeyLine(), data, signedBy(*other, data), false},
        {"signature file cut short", key->publicKeyLine(), data, prehashed.left(prehashed.indexOf("trusted comment")), false},
        {"signature file empty", key->publicKeyLine(), data, QByteArray(), false},
        {"no key built in", QString(), data, prehashed, false},
        {"key garbled", QStringLiteral("RWQnot-base64!"), data, prehashed, false},
    };
    for (const Case& c : cases) {
        QString reason;
        // A new verifier is built for each row; a reason must be filled exactly when verification
        // fails and left empty when it passes.
        EXPECT_EQ(MinisignVerifier(c.publicKey).verify(c.data, c.signature, &reason), c.valid) << c.what;
        EXPECT_EQ(reason.isEmpty(), c.valid) << c.what << ": " << reason.toStdString();
    }
}

} // namespace
} // namespace brevant::test
