#pragma once
#include <QString>

namespace brevant {

/// Where the photo-catalogue database password is kept between runs. The real one is
/// the system keyring; tests use an in-memory one.
class PasswordStore {
public:
    enum class Status {
        Ok,       ///< done; for read(), password holds the stored text
        NotFound, ///< read() found no stored password
        Failed,   ///< the store could not be used; error says why
    };
    struct Result {
        Status status = Status::Failed;
        QString password;
        QString error;
    };

    virtual ~PasswordStore() = default;
    virtual Result read() = 0;
    /// Stores password; an empty one removes the stored entry.
    virtual Result write(const QString& password) = 0;
};

/// The system keyring (Secret Service on Linux, the platform's credential store
/// elsewhere), one entry per configuration file. Keyring calls are asynchronous; each
/// is waited for in a local event loop for at most timeoutMs, so a desktop without a
/// keyring service cannot hold up the program.
class KeyringPasswordStore : public PasswordStore {
public:
    explicit KeyringPasswordStore(const QString& configurationPath, int timeoutMs = 4000);
    Result read() override;
    Result write(const QString& password) override;

    /// The keyring service under which every entry of this program is filed.
    static QString service();
    /// The entry's name: the configuration file's absolute path, so that two copies
    /// of the program in different folders keep different passwords.
    static QString entryName(const QString& configurationPath);

private:
    QString m_key;
    int m_timeoutMs;
};

} // namespace brevant
