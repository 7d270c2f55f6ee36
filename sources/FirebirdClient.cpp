/*
 * Talks to a Firebird database through the client library's object interface, loaded at run time,
 * and returns query results as QVariant rows. FirebirdClientLibrary::load opens a client library
 * once per file name. FirebirdAttachment::attach connects with UTF-8 as the connection character
 * set. select runs one statement in its own read-only transaction, binding parameters through a
 * message rebuilt from the server's input metadata and converting each fetched column to a Qt
 * type. Library errors arrive as FbException through ThrowStatusWrapper and leave as SourceError
 * with the formatted status text. The file also decodes text that carries no character set and
 * rewrites :name parameters to positional ?.
 */
#include "FirebirdClient.h"

#include "sources/PhotoCatalogue.h"
#include "sources/TextFile.h"

#include <firebird/Interface.h>

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QStringDecoder>
#include <QTime>
#include <cstring>
#include <dlfcn.h>
#include <mutex>

namespace brevant {

using namespace Firebird;

namespace {

// Character set ids as getCharSet reports them: octets keeps a column as bytes, and the two
// Unicode sets decide how many bytes a CHAR column pads per character.
constexpr unsigned kCharsetOctets = 1;
constexpr unsigned kCharsetUnicodeFss = 3;
constexpr unsigned kCharsetUtf8 = 4;

IMaster* masterOf(const FirebirdClientLibrary& lib) {
    return static_cast<IMaster*>(lib.masterInterface());
}

// The min keeps the text inside the buffer even if the returned length exceeds it. An empty text
// is replaced by a fixed message, so the result is never blank.
QString statusText(IUtil* util, const IStatus* status) {
    char buffer[4096];
    const unsigned n = util->formatStatus(buffer, sizeof buffer, const_cast<IStatus*>(status));
    QString text = QString::fromUtf8(buffer, int(std::min<unsigned>(n, sizeof buffer))).trimmed();
    return text.isEmpty() ? QStringLiteral("Unknown Firebird error") : text;
}

// memcpy reads and writes values at message-buffer offsets, which need not be aligned for T.
template <typename T>
T readAt(const unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T>
void writeAt(unsigned char* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

// Turns a scaled integer into its decimal value: 12345 with scale -2 gives 123.45, and a positive
// scale multiplies, so 7 with scale 2 gives 700.
double scaled(qint64 value, int scale) {
    if (scale == 0) return double(value);
    // Dividing by the exact power of ten gives the double nearest to the decimal
    // (multiplying by 0.01 would not: 99 * 0.01 != 0.99).
    double p = 1;
    for (int i = 0; i < -scale; ++i) p *= 10;
    return scale < 0 ? double(value) / p : double(value) * p;
}

// Every text arrives through here. Columns with a character set come as UTF-8 (the
// connection's); only a column without one (NONE) can bring other bytes.
QString decodeText(const unsigned char* p, unsigned bytes) {
    return decodeUntaggedText(reinterpret_cast<const char*>(p), qsizetype(bytes));
}

/// Releases a Firebird object at the end of a scope unless taken.
template <typename T>
struct Released {
    T* p;
    ~Released() { if (p) p->release(); }
    T* take() { T* t = p; p = nullptr; return t; }
};

/// Owns one status object and turns its errors into FbException.
struct Status {
    explicit Status(IMaster* master) : wrapper(master->getStatus()) {}
    ~Status() { wrapper.dispose(); }
    ThrowStatusWrapper wrapper;
    ThrowStatusWrapper* ptr() { return &wrapper; }
};

} // namespace

// ---------------------------------------------------------------- library

FirebirdClientLibrary* FirebirdClientLibrary::load(const QString& fileName, QString* error) {
    // The cache and its lock are function statics: a later call with the same file name gets the
    // same object back. This function never removes an entry or closes a library it has kept.
    static std::mutex mutex;
    static QHash<QString, FirebirdClientLibrary*> loaded;
    std::lock_guard<std::mutex> lock(mutex);
    if (auto it = loaded.constFind(fileName); it != loaded.constEnd()) return *it;

    // Clears any earlier error, so the dlerror after a failure reports this call.
    dlerror();
    // RTLD_NOW resolves every symbol at once, so a library with unresolved symbols fails here;
    // RTLD_LOCAL keeps its symbols from libraries loaded later.
    void* handle = dlopen(fileName.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (error) *error = QString::fromLocal8Bit(dlerror());
        return nullptr;
    }
    using GetMaster = IMaster* (*)();
    // dlsym can return null without setting an error, so dlerror is cleared before it, and a null
    // error gets a message built from the file name.
    dlerror();
    auto getMaster = reinterpret_cast<GetMaster>(dlsym(handle, "fb_get_master_interface"));
    if (!getMaster) {
        const char* e = dlerror();
        if (error) *error = e ? QString::fromLocal8Bit(e)
                              : fileName + QStringLiteral(": undefined symbol: fb_get_master_interface");
        // Only a library that was no Firebird client is let go; it ran no client code.
        dlclose(handle);
        return nullptr;
    }
    // The master interface is fetched once here and passed to the library object, which masterOf
    // reads back for each attachment.
    auto* lib = new FirebirdClientLibrary(fileName, getMaster());
    loaded.insert(fileName, lib);
    return lib;
}

// ---------------------------------------------------------------- attachment

struct FirebirdAttachment::Impl {
    // master and util come from the library and are not released in this file; attachment is the
    // only handle detach() lets go.
    IMaster* master = nullptr;
    IUtil* util = nullptr;
    IAttachment* attachment = nullptr;

    std::vector<QVariant> fetchRow(IAttachment* att, ITransaction* tra, IMessageMetadata* meta,
                                   const unsigned char* buf, unsigned columns);
    QVariant readBlob(IAttachment* att, ITransaction* tra, ISC_QUAD id, bool text);
    IMessageMetadata* inputMessage(IStatement* stmt, const std::vector<QVariant>& params,
                                   std::vector<unsigned char>& buffer);
};

FirebirdAttachment::FirebirdAttachment(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

FirebirdAttachment::~FirebirdAttachment() { detach(); }

bool FirebirdAttachment::isAttached() const { return d && d->attachment; }

// The handle is cleared at the end, so a second call, such as the destructor's after an explicit
// detach, returns at once.
void FirebirdAttachment::detach() {
    if (!d || !d->attachment) return;
    Status status(d->master);
    try {
        d->attachment->detach(status.ptr());
    } catch (const FbException&) {
        // A lost link cannot be detached cleanly; drop the handle instead.
        d->attachment->release();
    }
    d->attachment = nullptr;
}

// Builds a database parameter block and attaches through the dispatcher provider. On a library
// error, the formatted status goes to error and null is returned; the block and the provider are
// let go on both paths.
std::unique_ptr<FirebirdAttachment> FirebirdAttachment::attach(FirebirdClientLibrary& library,
                                                               const FirebirdAttachOptions& options,
                                                               QString* error) {
    auto impl = std::make_unique<Impl>();
    impl->master = masterOf(library);
    impl->util = impl->master->getUtilInterface();
    Status status(impl->master);
    IXpbBuilder* dpb = nullptr;
    IProvider* provider = nullptr;
    try {
        dpb = impl->util->getXpbBuilder(status.ptr(), IXpbBuilder::DPB, nullptr, 0);
        // Both tags always go in, so the client never falls back to ISC_USER/ISC_PASSWORD.
        dpb->insertString(status.ptr(), isc_dpb_user_name, options.user.toUtf8().constData());
        dpb->insertString(status.ptr(), isc_dpb_password, options.password.toUtf8().constData());
        // Without a connection character set each column arrives in its storage
        // encoding, so one row could mix UTF-8 and single-byte text.
        dpb->insertString(status.ptr(), isc_dpb_lc_ctype, "UTF8");
        if (options.embedded) dpb->insertString(status.ptr(), isc_dpb_config, "Providers=Engine12");
        // A zero or negative timeout leaves the tag out, so the client's own default applies.
        if (options.connectTimeoutSeconds > 0)
            dpb->insertInt(status.ptr(), isc_dpb_connect_timeout, options.connectTimeoutSeconds);
        provider = impl->master->getDispatcher();
        impl->attachment = provider->attachDatabase(status.ptr(), options.database.toUtf8().constData(),
                                                    dpb->getBufferLength(status.ptr()), dpb->getBuffer(status.ptr()));
    } catch (const FbException& e) {
        if (error) *error = statusText(impl->util, e.getStatus());
        impl->attachment = nullptr;
    }
    if (dpb) dpb->dispose();
    if (provider) provider->release();
    if (!impl->attachment) return nullptr;
    return std::unique_ptr<FirebirdAttachment>(new FirebirdAttachment(std::move(impl)));
}

// Reads the blob in 16384-byte chunks until getSegment reports no data; a chunk filled only in
// part is appended the same way. On an error, the blob is released before the exception goes on; a
// failed openBlob throws before anything needs releasing.
QVariant FirebirdAttachment::Impl::readBlob(IAttachment* att, ITransaction* tra, ISC_QUAD id, bool text) {
    Status status(master);
    IBlob* blob = att->openBlob(status.ptr(), tra, &id, 0, nullptr);
    QByteArray bytes;
    char chunk[16384];
    try {
        for (;;) {
            unsigned got = 0;
            const int r = blob->getSegment(status.ptr(), sizeof chunk, chunk, &got);
            if (r == IStatus::RESULT_NO_DATA) break;
            bytes.append(chunk, int(got));
        }
        blob->close(status.ptr());
    } catch (...) {
        blob->release();
        throw;
    }
    // A text blob goes through the same UTF-8-or-ANSI decoding as untagged columns; any other blob
    // comes back as raw bytes.
    if (text) return decodeUntaggedText(bytes);
    return bytes;
}

// Converts one fetched message into a QVariant per column, using the output metadata's offsets; a
// non-zero null indicator gives an invalid QVariant.
std::vector<QVariant> FirebirdAttachment::Impl::fetchRow(IAttachment* att, ITransaction* tra,
                                                         IMessageMetadata* meta, const unsigned char* buf,
                                                         unsigned columns) {
    Status status(master);
    std::vector<QVariant> row;
    row.reserve(columns);
    for (unsigned i = 0; i < columns; ++i) {
        if (readAt<short>(buf + meta->getNullOffset(status.ptr(), i)) != 0) {
            row.emplace_back();
            continue;
        }
        const unsigned char* p = buf + meta->getOffset(status.ptr(), i);
        // The low bit of a type marks a nullable column; clearing it lets one case cover both.
        const unsigned type = meta->getType(status.ptr(), i) & ~1u;
        const int scale = meta->getScale(status.ptr(), i);
        switch (type) {
        case SQL_VARYING: {
            // A VARCHAR starts with a 2-byte length, followed by that many bytes; OCTETS columns
            // stay bytes and the others are decoded as text.
            const unsigned n = readAt<unsigned short>(p);
            if (meta->getCharSet(status.ptr(), i) == kCharsetOctets)
                row.emplace_back(QByteArray(reinterpret_cast<const char*>(p + 2), int(n)));
            else
                row.emplace_back(decodeText(p + 2, n));
            break;
        }
        case SQL_TEXT: {
            const unsigned bytes = meta->getLength(status.ptr(), i);
            const unsigned charset = meta->getCharSet(status.ptr(), i);
            if (charset == kCharsetOctets) {
                row.emplace_back(QByteArray(reinterpret_cast<const char*>(p), int(bytes)));
                break;
            }
            // CHAR(n) is padded to its byte length, which in UTF-8 is up to four bytes
            // per character; only the declared n characters are the value.
            QString s = decodeText(p, bytes);
            // A CHAR(3) in UTF8 takes 12 bytes: "abc" with nine pad spaces decodes to 12
            // characters and is cut back to 3. Spaces are removed only down to that count, so
            // declared trailing spaces stay.
            const int perChar = charset == kCharsetUtf8 ? 4 : charset == kCharsetUnicodeFss ? 3 : 1;
            const int chars = int(bytes) / perChar;
            if (s.size() > chars) {
                int cut = s.size();
                while (cut > chars && s.at(cut - 1) == QLatin1Char(' ')) --cut;
                s.truncate(cut);
            }
            row.emplace_back(s);
            break;
        }
        // Integer columns with a scale become doubles through scaled; without one they stay
        // integers, 64-bit for INT64.
        case SQL_SHORT:
            if (scale) row.emplace_back(scaled(readAt<qint16>(p), scale));
            else row.emplace_back(int(readAt<qint16>(p)));
            break;
        case SQL_LONG:
            if (scale) row.emplace_back(scaled(readAt<qint32>(p), scale));
            else row.emplace_back(int(readAt<qint32>(p)));
            break;
        case SQL_INT64:
            if (scale) row.emplace_back(scaled(readAt<qint64>(p), scale));
            else row.emplace_back(qlonglong(readAt<qint64>(p)));
            break;
        case SQL_FLOAT:
            row.emplace_back(double(readAt<float>(p)));
            break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            row.emplace_back(readAt<double>(p));
            break;
        case SQL_BOOLEAN:
            row.emplace_back(bool(*p));
            break;
        // Time fractions come in units of 1/10000 second, so f / 10 gives milliseconds: 12345
        // becomes 1234 ms.
        case SQL_TYPE_DATE: {
            unsigned y, m, dd;
            util->decodeDate(readAt<ISC_DATE>(p), &y, &m, &dd);
            row.emplace_back(QDate(int(y), int(m), int(dd)));
            break;
        }
        case SQL_TYPE_TIME: {
            unsigned h, mi, s, f;
            util->decodeTime(readAt<ISC_TIME>(p), &h, &mi, &s, &f);
            row.emplace_back(QTime(int(h), int(mi), int(s), int(f / 10)));
            break;
        }
        case SQL_TIMESTAMP: {
            const auto ts = readAt<ISC_TIMESTAMP>(p);
            unsigned y, m, dd, h, mi, s, f;
            util->decodeDate(ts.timestamp_date, &y, &m, &dd);
            util->decodeTime(ts.timestamp_time, &h, &mi, &s, &f);
            row.emplace_back(QDateTime(QDate(int(y), int(m), int(dd)), QTime(int(h), int(mi), int(s), int(f / 10))));
            break;
        }
        // Subtype 1 marks a text blob; the blob is read with the same attachment and transaction
        // while the cursor is still open.
        case SQL_BLOB:
            row.push_back(readBlob(att, tra, readAt<ISC_QUAD>(p), meta->getSubType(status.ptr(), i) == 1));
            break;
        default:
            // Arrays and other exotic types are not read; they never name a model field.
            row.emplace_back();
            break;
        }
    }
    return row;
}

namespace {

/// How a value of a fixed size is described to the server: in its own type, which the
/// server converts to the column's.
struct ParameterType {
    int metaType;
    unsigned sqlType;
    unsigned length;
};

// Every integer type is sent as a 64-bit integer and both floating types as double, so
// writeParameter needs one path per SQL type; a type not in the table goes as text.
const ParameterType kParameterTypes[] = {
    {QMetaType::QDateTime, SQL_TIMESTAMP, sizeof(ISC_TIMESTAMP)},
    {QMetaType::QDate, SQL_TYPE_DATE, sizeof(ISC_DATE)},
    {QMetaType::QTime, SQL_TYPE_TIME, sizeof(ISC_TIME)},
    {QMetaType::Bool, SQL_BOOLEAN, 1},
    {QMetaType::Int, SQL_INT64, sizeof(qint64)},
    {QMetaType::UInt, SQL_INT64, sizeof(qint64)},
    {QMetaType::Long, SQL_INT64, sizeof(qint64)},
    {QMetaType::LongLong, SQL_INT64, sizeof(qint64)},
    {QMetaType::Short, SQL_INT64, sizeof(qint64)},
    {QMetaType::Double, SQL_DOUBLE, sizeof(double)},
    {QMetaType::Float, SQL_DOUBLE, sizeof(double)},
};

/// Describes parameter i to builder as value has it (see kParameterTypes); anything else
/// goes as a text of its own length, bytes as octets, the rest as UTF-8 in bytes.
/// The length is always set: the builder keeps the server's length otherwise.
void describeParameter(IMetadataBuilder* builder, ThrowStatusWrapper* status, unsigned i, const QVariant& value,
                       QByteArray& bytes) {
    const int metaType = value.metaType().id();
    for (const ParameterType& t : kParameterTypes) {
        if (t.metaType == metaType) {
            // Adding 1 to the type marks the parameter nullable, which the null indicator written
            // later relies on.
            builder->setType(status, i, t.sqlType + 1);
            builder->setLength(status, i, t.length);
            builder->setScale(status, i, 0);
            return;
        }
    }
    const bool octets = metaType == QMetaType::QByteArray;
    bytes = octets ? value.toByteArray() : value.toString().toUtf8();
    builder->setType(status, i, SQL_VARYING + 1);
    builder->setCharSet(status, i, octets ? kCharsetOctets : kCharsetUtf8);
    // The length is at least 1, so an empty text still declares a one-byte VARYING, while its
    // written length prefix is 0.
    builder->setLength(status, i, unsigned(std::max<qsizetype>(bytes.size(), 1)));
}

/// Writes value at p in the message's sqlType for it; bytes holds a text's encoding.
void writeParameter(IUtil* util, unsigned char* p, unsigned sqlType, const QVariant& value, const QByteArray& bytes) {
    switch (sqlType) {
    case SQL_TIMESTAMP: {
        const QDateTime dt = value.toDateTime();
        ISC_TIMESTAMP ts;
        ts.timestamp_date = util->encodeDate(unsigned(dt.date().year()), unsigned(dt.date().month()),
                                             unsigned(dt.date().day()));
        ts.timestamp_time = util->encodeTime(unsigned(dt.time().hour()), unsigned(dt.time().minute()),
                                             unsigned(dt.time().second()), unsigned(dt.time().msec()) * 10);
        writeAt(p, ts);
        break;
    }
    case SQL_TYPE_DATE: {
        const QDate dd = value.toDate();
        writeAt(p, util->encodeDate(unsigned(dd.year()), unsigned(dd.month()), unsigned(dd.day())));
        break;
    }
    case SQL_TYPE_TIME: {
        const QTime t = value.toTime();
        writeAt(p, util->encodeTime(unsigned(t.hour()), unsigned(t.minute()), unsigned(t.second()),
                                    unsigned(t.msec()) * 10));
        break;
    }
    case SQL_BOOLEAN:
        *p = value.toBool() ? 1 : 0;
        break;
    case SQL_INT64:
        writeAt<qint64>(p, value.toLongLong());
        break;
    case SQL_DOUBLE:
        writeAt<double>(p, value.toDouble());
        break;
    case SQL_VARYING:
        // The 2-byte prefix holds the byte count, and the bytes follow it; their encoding is the
        // one whose length describeParameter declared.
        writeAt<unsigned short>(p, static_cast<unsigned short>(bytes.size()));
        std::memcpy(p + 2, bytes.constData(), size_t(bytes.size()));
        break;
    default:
        break;
    }
}

// Both an invalid QVariant and a null one of any type count as SQL NULL.
bool isNullParameter(const QVariant& v) { return !v.isValid() || v.isNull(); }

} // namespace

// Checks the parameter count against the server's, rebuilds the metadata so each value is
// described in its own type, then fills the buffer with null flags and values. Returns null when
// the statement takes no parameters; otherwise the caller owns the returned metadata.
IMessageMetadata* FirebirdAttachment::Impl::inputMessage(IStatement* stmt, const std::vector<QVariant>& params,
                                                         std::vector<unsigned char>& buffer) {
    Status status(master);
    IMessageMetadata* serverMeta = stmt->getInputMetadata(status.ptr());
    const unsigned count = serverMeta->getCount(status.ptr());
    // A mismatch stops before anything is sent: two placeholders with three values gives "takes 2
    // parameter(s), 3 given".
    if (count != params.size()) {
        serverMeta->release();
        throw SourceError(QStringLiteral("The statement takes %1 parameter(s), %2 given")
                              .arg(count).arg(params.size()));
    }
    if (count == 0) {
        serverMeta->release();
        return nullptr;
    }
    IMetadataBuilder* builder = nullptr;
    {
        Released<IMessageMetadata> server{serverMeta};
        builder = serverMeta->getBuilder(status.ptr());
    }
    Released<IMetadataBuilder> builderGuard{builder};
    // Holds each text's encoding from description to writing, so the value is converted once and
    // its length matches the declared one.
    std::vector<QByteArray> bytes(count);
    for (unsigned i = 0; i < count; ++i) {
        // A null keeps the server's type; the null flag says it all.
        if (!isNullParameter(params[i])) describeParameter(builder, status.ptr(), i, params[i], bytes[i]);
    }
    IMessageMetadata* meta = builder->getMetadata(status.ptr());
    Released<IMessageMetadata> metaGuard{meta};

    // Sized from the rebuilt metadata, not the server's, and zero-filled.
    buffer.assign(meta->getMessageLength(status.ptr()), 0);
    for (unsigned i = 0; i < count; ++i) {
        const bool null = isNullParameter(params[i]);
        // -1 in the null indicator sends NULL; 0 sends the value written at the column's offset.
        writeAt<short>(buffer.data() + meta->getNullOffset(status.ptr(), i), null ? -1 : 0);
        if (!null)
            writeParameter(util, buffer.data() + meta->getOffset(status.ptr(), i), meta->getType(status.ptr(), i) & ~1u,
                           params[i], bytes[i]);
    }
    return metaGuard.take();
}

// Runs the statement in a transaction of its own, fetches every row into memory, then commits. A
// failure closes what was opened, in reverse order, and rolls back; library errors leave as
// SourceError, and other exceptions leave unchanged.
QueryRows FirebirdAttachment::select(const QString& sql, const std::vector<QVariant>& parameters) {
    if (!isAttached()) throw SourceError(QStringLiteral("Database not connected"));
    IAttachment* att = d->attachment;
    Status status(d->master);
    ITransaction* tra = nullptr;
    IStatement* stmt = nullptr;
    IMessageMetadata* inMeta = nullptr;
    IMessageMetadata* outMeta = nullptr;
    IResultSet* cursor = nullptr;
    // The success path nulls each handle once it is closed, so cleanup then only releases the two
    // metadata objects.
    auto cleanup = [&] {
        // Release in reverse order; a failed close of a broken link changes nothing.
        Status quiet(d->master);
        try { if (cursor) cursor->close(quiet.ptr()); } catch (const FbException&) { cursor->release(); }
        if (outMeta) outMeta->release();
        if (inMeta) inMeta->release();
        try { if (stmt) stmt->free(quiet.ptr()); } catch (const FbException&) { stmt->release(); }
        try { if (tra) tra->rollback(quiet.ptr()); } catch (const FbException&) { tra->release(); }
    };

    QueryRows result;
    try {
        // A read-only, read-committed transaction with record versions that waits on a lock
        // conflict rather than failing at once.
        static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                                            isc_tpb_rec_version, isc_tpb_wait};
        tra = att->startTransaction(status.ptr(), sizeof tpb, tpb);
        const QByteArray text = sql.toUtf8();
        // Uses SQL dialect 3 (SQL_DIALECT_V6); PREPARE_PREFETCH_METADATA asks for the input and
        // output descriptions at prepare time.
        stmt = att->prepare(status.ptr(), tra, 0, text.constData(), SQL_DIALECT_V6,
                            IStatement::PREPARE_PREFETCH_METADATA);
        std::vector<unsigned char> inBuffer;
        // inMeta is null for a statement without parameters, and openCursor then gets no input
        // buffer.
        inMeta = d->inputMessage(stmt, parameters, inBuffer);
        outMeta = stmt->getOutputMetadata(status.ptr());
        const unsigned columns = outMeta->getCount(status.ptr());
        for (unsigned i = 0; i < columns; ++i)
            result.columns << QString::fromUtf8(outMeta->getAlias(status.ptr(), i));
        std::vector<unsigned char> outBuffer(outMeta->getMessageLength(status.ptr()));
        cursor = stmt->openCursor(status.ptr(), tra, inMeta, inMeta ? inBuffer.data() : nullptr, outMeta, 0);
        // Fetching stops at the first result other than RESULT_OK; errors throw instead of ending
        // the loop.
        while (cursor->fetchNext(status.ptr(), outBuffer.data()) == IStatus::RESULT_OK)
            result.rows.push_back(d->fetchRow(att, tra, outMeta, outBuffer.data(), columns));
        cursor->close(status.ptr());
        cursor = nullptr;
        stmt->free(status.ptr());
        stmt = nullptr;
        tra->commit(status.ptr());
        tra = nullptr;
    } catch (const FbException& e) {
        const QString message = statusText(d->util, e.getStatus());
        cleanup();
        throw SourceError(message);
    } catch (...) {
        cleanup();
        throw;
    }
    cleanup();
    return result;
}

// ---------------------------------------------------------------- text without a character set

QString decodeUntaggedText(const char* data, qsizetype size) {
    // A stateless decoder carries nothing over from earlier input. Any invalid UTF-8 sequence,
    // such as a lone 0xE9 byte, sends the same bytes to decodeAnsi.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(QByteArrayView(data, size));
    if (!utf8.hasError()) return text;
    return decodeAnsi(QByteArrayView(data, size));
}

// ---------------------------------------------------------------- named parameters

PositionalStatement translateNamedParameters(const QString& sql) {
    PositionalStatement out;
    out.sql.reserve(sql.size());
    const int n = sql.size();
    // A name starts with a letter or underscore and goes on with letters, digits, _ and $; :1 and
    // :: are copied as they are.
    auto isNameStart = [](QChar c) { return c.isLetter() || c == QLatin1Char('_'); };
    auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); };
    int i = 0;
    auto copyUntil = [&](int end) {
        out.sql += QStringView(sql).mid(i, end - i);
        i = end;
    };
    while (i < n) {
        const QChar c = sql.at(i);
        const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
        // 'it''s :x' stays one literal: the doubled quote is skipped, and the scan ends at the
        // closing quote. An unclosed quote copies the rest of the text.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A doubled quote inside stays part of the literal.
            int j = i + 1;
            while (j < n) {
                if (sql.at(j) == c) {
                    if (j + 1 < n && sql.at(j + 1) == c) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            copyUntil(std::min(j + 1, n));
        } else if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && next == QLatin1Char('\'') && i + 2 < n &&
                   (i == 0 || !isNameChar(sql.at(i - 1)))) {
            // Q'<x>...<x>' with paired brackets as in Firebird 3.
            QChar open = sql.at(i + 2), close = open;
            // Brackets pair with their counterparts, and any other character closes itself:
            // Q'{a:b}' ends at }', and Q'!x!' ends at !'.
            if (open == QLatin1Char('(')) close = QLatin1Char(')');
            else if (open == QLatin1Char('[')) close = QLatin1Char(']');
            else if (open == QLatin1Char('{')) close = QLatin1Char('}');
            else if (open == QLatin1Char('<')) close = QLatin1Char('>');
            int j = i + 3;
            while (j + 1 < n && !(sql.at(j) == close && sql.at(j + 1) == QLatin1Char('\''))) ++j;
            copyUntil(std::min(j + 2, n));
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            // A line comment runs up to the newline, which is left for the next step; without a
            // newline, it runs to the end.
            int j = sql.indexOf(QLatin1Char('\n'), i);
            copyUntil(j < 0 ? n : j);
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            // An unclosed block comment takes the rest of the text.
            int j = sql.indexOf(QStringLiteral("*/"), i + 2);
            copyUntil(j < 0 ? n : j + 2);
        } else if (c == QLatin1Char(':') && i + 1 < n && isNameStart(next)) {
            int j = i + 1;
            while (j < n && isNameChar(sql.at(j))) ++j;
            // WHERE A = :a AND B = :b becomes WHERE A = ? AND B = ?, with names a and b.
            out.names << sql.mid(i + 1, j - i - 1);
            out.sql += QLatin1Char('?');
            i = j;
        } else {
            out.sql += c;
            ++i;
        }
    }
    return out;
}

} // namespace brevant
