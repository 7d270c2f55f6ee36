#pragma once
#include <QByteArray>
#include <QString>

namespace brevant {

/// Checks a detached signature in the format of the minisign tool (Ed25519): the
/// prehashed "ED" form (BLAKE2b-512 of the file is signed) and the legacy "Ed" form
/// (the file itself is signed). The global signature over the signature and its
/// trusted comment must verify too, so a comment cannot be swapped.
class MinisignVerifier {
public:
    /// publicKey: the base64 line of a minisign public key, or the whole .pub text.
    explicit MinisignVerifier(const QString& publicKey);

    /// Whether the key could be read at all.
    bool hasKey() const { return m_keyValid; }

    /// True when signatureFile (the text of a ".minisig" file) is a valid signature
    /// of data by this key; otherwise false with the reason in *reason.
    bool verify(const QByteArray& data, const QByteArray& signatureFile, QString* reason = nullptr) const;

private:
    bool m_keyValid = false;
    unsigned char m_keyId[8] = {};
    unsigned char m_key[32] = {};
};

} // namespace brevant
