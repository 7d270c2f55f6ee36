/*
 * Checks minisign signatures with libsodium's Ed25519 functions. The constructor decodes the
 * public key once and keeps its key id and key bytes. verify then parses the four-line signature
 * file, matches the key id, checks the signature over the data or its BLAKE2b hash, and finally
 * checks the global signature over signature and trusted comment. Every failure returns false with
 * a short reason in *reason.
 */
#include "update/MinisignVerifier.h"

#include <QList>
#include <optional>
#include <sodium.h>

#include <cstring>

namespace brevant {

namespace {

// Both blobs start with two algorithm bytes and an eight-byte key id, followed by the key or the
// signature.
constexpr int kAlgorithmBytes = 2;
constexpr int kKeyIdBytes = 8;
constexpr int kPublicKeyBlob = kAlgorithmBytes + kKeyIdBytes + crypto_sign_PUBLICKEYBYTES; // 42
constexpr int kSignatureBlob = kAlgorithmBytes + kKeyIdBytes + crypto_sign_BYTES;          // 74

bool sodiumReady() {
    // sodium_init runs once, on the first verify. A failure is remembered, and every later verify
    // fails too.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::optional<QByteArray> strictBase64(const QByteArray& text) {
    // Surrounding whitespace is dropped. Any other character outside base64 makes the decoding
    // fail instead of being skipped.
    auto decoded = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return *decoded;
}

// Lets each check set the reason and return false in one statement.
bool fail(QString* reason, const QString& text) {
    if (reason) *reason = text;
    return false;
}

} // namespace

MinisignVerifier::MinisignVerifier(const QString& publicKey) {
    // A .pub file is an "untrusted comment:" line followed by the key line; the key
    // line alone is what build settings usually hold.
    QByteArray keyLine;
    // Only the first line that is neither empty nor an untrusted comment is taken; for a .pub text
    // that is its second line.
    for (const QString& line : publicKey.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1String("untrusted comment:"))) continue;
        keyLine = t.toLatin1();
        break;
    }
    const auto blob = strictBase64(keyLine);
    // A bad encoding, a wrong size or an algorithm other than "Ed" leaves m_keyValid false. Every
    // verify then fails with the missing-key reason.
    if (!blob || blob->size() != kPublicKeyBlob || !blob->startsWith("Ed")) return;
    std::memcpy(m_keyId, blob->constData() + kAlgorithmBytes, kKeyIdBytes);
    std::memcpy(m_key, blob->constData() + kAlgorithmBytes + kKeyIdBytes, crypto_sign_PUBLICKEYBYTES);
    m_keyValid = true;
}

bool MinisignVerifier::verify(const QByteArray& data, const QByteArray& signatureFile, QString* reason) const {
    if (!sodiumReady()) return fail(reason, QStringLiteral("the signature library could not be started"));
    if (!m_keyValid) return fail(reason, QStringLiteral("the program has no valid update signing key"));

    // A trailing CR is cut from each line, so signature files with Windows line ends parse too.
    QList<QByteArray> lines = signatureFile.split('\n');
    for (QByteArray& l : lines)
        if (l.endsWith('\r')) l.chop(1);
    static const QByteArray untrusted("untrusted comment:");
    static const QByteArray trusted("trusted comment: ");
    // The expected lines are untrusted comment, signature, trusted comment and global signature.
    // Lines after the fourth are ignored.
    if (lines.size() < 4 || !lines[0].startsWith(untrusted) || !lines[2].startsWith(trusted))
        return fail(reason, QStringLiteral("the signature file is not in minisign format"));

    const auto sig = strictBase64(lines[1]);
    const auto global = strictBase64(lines[3]);
    if (!sig || sig->size() != kSignatureBlob || !global || global->size() != crypto_sign_BYTES)
        return fail(reason, QStringLiteral("the signature file is not in minisign format"));

    const QByteArray algorithm = sig->left(kAlgorithmBytes);
    const bool prehashed = algorithm == "ED";
    if (!prehashed && algorithm != "Ed")
        return fail(reason, QStringLiteral("the signature uses an unknown algorithm"));
    // Comparing the key id first gives a clearer reason than a failed signature check would.
    if (std::memcmp(sig->constData() + kAlgorithmBytes, m_keyId, kKeyIdBytes) != 0)
        return fail(reason, QStringLiteral("the signature was made with a different key"));

    const auto* signature = reinterpret_cast<const unsigned char*>(sig->constData() + kAlgorithmBytes + kKeyIdBytes);
    int rc;
    if (prehashed) {
        // crypto_generichash is BLAKE2b. Its 64-byte maximum output, computed without a key, is
        // what the "ED" form signs.
        unsigned char hash[crypto_generichash_BYTES_MAX];
        crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(data.constData()),
                           static_cast<unsigned long long>(data.size()), nullptr, 0);
        rc = crypto_sign_verify_detached(signature, hash, sizeof hash, m_key);
    } else {
        rc = crypto_sign_verify_detached(signature, reinterpret_cast<const unsigned char*>(data.constData()),
                                         static_cast<unsigned long long>(data.size()), m_key);
    }
    if (rc != 0) return fail(reason, QStringLiteral("the signature does not match the file"));

    // The trusted comment is bound to the signature by a second signature over both.
    const QByteArray signedComment = QByteArray(reinterpret_cast<const char*>(signature), crypto_sign_BYTES)
                                     + lines[2].mid(trusted.size());
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global->constData()),
                                    reinterpret_cast<const unsigned char*>(signedComment.constData()),
                                    static_cast<unsigned long long>(signedComment.size()), m_key) != 0)
        return fail(reason, QStringLiteral("the trusted comment of the signature has been altered"));
    return true;
}

} // namespace brevant
