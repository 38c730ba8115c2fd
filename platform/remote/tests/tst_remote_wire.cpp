/*
 * Tests the remote protocol's wire layer with Qt Test: CBOR encoding of messages and values, the
 * request and reply envelopes, frame splitting, the handshake, and refusal of malformed requests
 * and results. Most request-side tests build bytes with wire::toCbor, or by editing the parsed
 * CBOR tree of a sample, and pass them through serveBytes to a RecordingService. They then check
 * the Reply and the Recorder shared with that service. Each *_data function fills named columns,
 * and the matching test function QFETCHes one row per run. roundTrip carries whole checks as
 * std::function values. Result-side tests decode reply bytes directly and expect ProtocolError.
 */
#include "RecordingService.h"
#include "SampleMessages.h"

#include "platform/remote/FrameCodec.h"
#include "platform/remote/Messages.h"
#include "platform/remote/Protocol.h"
#include "platform/remote/RowSetStream.h"
#include "platform/remote/ServiceDispatcher.h"
#include "platform/remote/WireFormat.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QDate>
#include <QPointF>
#include <QTest>

#include <functional>

using namespace lm;
using namespace lm::remote;

using Check = std::function<void()>;
// These declarations let QTest columns and QVariant hold these types; addColumn<Check>,
// addColumn<RowSet> and addColumn<Delta> need them to compile.
Q_DECLARE_METATYPE(Check)
Q_DECLARE_METATYPE(lm::RowSet)
Q_DECLARE_METATYPE(lm::remote::Delta)

namespace {

// Encodes to bytes and back, as a value crosses the wire. The bytes are also what Qt's own
// encoder writes for the same tree, so any CBOR reader reads them.
template<class T>
Check crossing(T value)
{
    // The lambda captures the value by copy, so each data row keeps its own sample until roundTrip
    // runs it.
    return [value] {
        const QByteArray bytes = wire::toCbor(value);
        const T decoded = wire::fromCbor<T>(bytes);
        // Equality after decoding proves no member was lost or altered on the way through.
        QVERIFY(decoded == value);
        // Re-encoding the decoded value must give the same bytes, so the writer's output depends
        // only on the value.
        QCOMPARE(wire::toCbor(decoded), bytes);
        // Parsing with Qt's reader and writing with Qt's writer must reproduce the bytes exactly,
        // so our writer chooses the same encodings Qt does.
        QCOMPARE(QCborValue::fromCbor(bytes).toCbor(), bytes);
    };
}

// Shorthand used wherever a hand-built tree becomes request or result bytes.
QByteArray cbor(const QCborValue &value) { return value.toCbor(); }

// The written form of a value as a tree, for tests that change a member of it.
template<class T>
QCborMap tree(const T &value)
{
    // toMap() yields an empty map if the value is not written as a map, so this is only useful for
    // types written as maps.
    return QCborValue::fromCbor(wire::toCbor(value)).toMap();
}

QByteArray requestBytes(const char *op, const QCborMap &args)
{
    // Every request built here carries id 7, and the args are the encoded map placed in the
    // envelope as bytes.
    return encodeRequest({7, QString::fromLatin1(op), cbor(args)});
}

// The map is taken by value and insert replaces an existing key. The helper therefore adds or
// overwrites a member without touching the caller's tree.
QCborMap withMember(QCborMap map, const char *key, const QCborValue &value)
{
    map.insert(QLatin1StringView(key), value);
    return map;
}

// What the server does with one frame after the handshake.
Reply serveBytes(ServedSession &session, const QByteArray &payload)
{
    // When decoding fails, the failure reply carries request.id as decodeRequest left it, with the
    // Protocol error kind.
    Request request;
    QString error;
    if (!decodeRequest(payload, request, error))
        return Reply::failure(request.id, QLatin1String(ErrorKind::Protocol), error);
    // Requests that decode are handed to serve, which validates op and args and calls the session.
    return serve(session, request);
}

} // namespace

class RemoteWireTest : public QObject
{
    Q_OBJECT

private slots:
    // Each row is a complete Check built by crossing or written inline, so one test function runs
    // every case.
    void roundTrip_data()
    {
        QTest::addColumn<Check>("check");
        QTest::newRow("fetch request") << crossing(samples::fetchRequest());
        QTest::newRow("fetch packet") << crossing(samples::fetchPacket());
        // A cursor of 0 is the form of the last packet; the sample packet is paired here with a
        // row set that has nothing after it.
        QTest::newRow("last packet") << crossing(FetchPacket{samples::rowSet(), 0});
        QTest::newRow("empty packet") << crossing(FetchPacket());
        QTest::newRow("change set") << crossing(samples::delta());
        QTest::newRow("apply result") << crossing(samples::applyResult());
        QTest::newRow("execute request") << crossing(samples::executeRequest());
        QTest::newRow("batch steps") << crossing(samples::batchSteps());
        QTest::newRow("batch result") << crossing(samples::batchResult());
        QTest::newRow("call arguments") << crossing(samples::callArgs());
        QTest::newRow("login result") << crossing(samples::loginResult());
        // A refused login carries an empty second member, and it must still cross unchanged.
        QTest::newRow("refused login") << crossing(LoginResult{LoginResult::WrongPassword, {}});
        QTest::newRow("account sets") << crossing(samples::accountSets());
        QTest::newRow("report module") << crossing(Module::DatasBb);
        // 70000 exceeds 65535, so this byte string needs CBOR's four-byte length head, and it has
        // zero bytes throughout.
        QTest::newRow("bytes") << crossing(QByteArray(70000, '\0'));
        QTest::newRow("request envelope") << Check([] {
            // The args are carried as opaque bytes inside the envelope, so the comparison below is
            // bytewise.
            const QByteArray args = wire::toCbor(samples::fetchRequest());
            Request decoded;
            QString error;
            QVERIFY(decodeRequest(encodeRequest({7, QLatin1String(Op::Fetch), args}), decoded, error));
            QCOMPARE(decoded.id, 7);
            // This also pins Op::Fetch to the text "fetch" on the wire.
            QCOMPARE(decoded.op, QStringLiteral("fetch"));
            QCOMPARE(decoded.args, args);
        });
        QTest::newRow("reply envelope") << Check([] {
            // The encoded packet is placed in the reply as bytes and must decode back to the same
            // packet.
            const Reply ok = decodeReply(encodeReply(Reply::success(9, wire::encodeFetchPacket(samples::fetchPacket()))));
            QVERIFY(ok.ok);
            QCOMPARE(ok.id, 9);
            QVERIFY(wire::decodeFetchPacket(ok.result) == samples::fetchPacket());
            // A success with an empty result must come back as bytes that parse as CBOR null.
            const Reply empty = decodeReply(encodeReply(Reply::success(11, QByteArray())));
            QVERIFY(QCborValue::fromCbor(empty.result).isNull());
            // The message mixes Chinese and ASCII with full-width brackets, so the error text must
            // survive as UTF-8 unchanged.
            const Reply failed = decodeReply(encodeReply(Reply::failure(10, QStringLiteral("data"), QStringLiteral("找不到表 X（no such table: X）"))));
            QVERIFY(!failed.ok);
            QCOMPARE(failed.errorKind, QStringLiteral("data"));
            QCOMPARE(failed.errorMessage, QStringLiteral("找不到表 X（no such table: X）"));
        });
    }
    void roundTrip()
    {
        // The check runs here, so a failing QVERIFY inside it is reported against this data row.
        QFETCH(Check, check);
        check();
    }

    // The reader takes what another writer may write of the same change set.
    void otherFormsOfAChangeSet_data()
    {
        QTest::addColumn<QByteArray>("args");
        QTest::addColumn<Delta>("expected");
        // Every row below starts from this parsed tree or from a modified copy of the sample
        // delta.
        const QCborMap delta = tree(samples::delta());
        // 1.25 as a half float (our writer writes a double).
        Delta halfFloat = samples::delta();
        // 1.25 is exactly representable at half precision, so swapping encodings leaves the
        // expected value equal.
        halfFloat.changes[0].newValues[0] = 1.25;
        QByteArray halfFloatBytes = wire::toCbor(halfFloat);
        // If the writer stops producing this pattern, replace would change nothing and the row
        // would test nothing; this check makes that fail.
        QVERIFY(halfFloatBytes.contains(QByteArray::fromHex("fb3ff4000000000000")));
        halfFloatBytes.replace(QByteArray::fromHex("fb3ff4000000000000"), QByteArray::fromHex("f93d00"));
        QCborMap reordered;
        // Members are inserted in this fixed order, so the reader must find them by key rather
        // than by position.
        for (const char *key : {"maxErrors", "changes", "columns", "provider", "module"})
            reordered.insert(QLatin1StringView(key), delta.value(QLatin1StringView(key)));
        Delta noLimit = samples::delta();
        // The row without maxErrors expects 0, so an absent member reads as no limit.
        noLimit.maxErrors = 0;
        Delta marked = samples::delta();
        // The expected provider keeps its leading U+FEFF, so the reader must not strip a byte
        // order mark from text.
        marked.provider = QString::fromUtf8("\xEF\xBB\xBFpFykz");

        QTest::newRow("members in another order") << cbor(reordered) << samples::delta();
        // An unknown member is ignored rather than refused.
        QTest::newRow("a member of its own") << cbor(withMember(delta, "comment", 1)) << samples::delta();
        QTest::newRow("without maxErrors") << cbor([&] { QCborMap m = delta; m.remove(QStringLiteral("maxErrors")); return m; }()) << noLimit;
        QTest::newRow("half float in a row") << halfFloatBytes << halfFloat;
        QTest::newRow("text with a byte order mark") << cbor(withMember(delta, "provider", QStringLiteral("\uFEFFpFykz"))) << marked;
    }
    void otherFormsOfAChangeSet()
    {
        QFETCH(QByteArray, args);
        QFETCH(Delta, expected);
        auto recorder = std::make_shared<Recorder>();
        RecordingService service(recorder);
        // The args go through the full apply path, not just the decoder, so validation in serve is
        // included.
        const Reply reply = serveBytes(service, encodeRequest({7, QLatin1String(Op::Apply), args}));
        QVERIFY2(reply.ok, qPrintable(reply.errorMessage));
        // The Recorder holds the delta the service received; it must equal the expected delta
        // member for member.
        QVERIFY(recorder->delta == expected);
    }

    // Text from the database reaches the client as QString reads it, whatever the bytes.
    void storedTextIsWrittenAsQStringReadsIt_data()
    {
        QTest::addColumn<QByteArray>("utf8");
        QTest::newRow("Chinese") << QByteArray("办公用品第1项");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF" "abc");
        QTest::newRow("cut sequence") << QByteArray("ab\xE4\xB8");
        QTest::newRow("overlong") << QByteArray("\xC0\x80x");
        QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80");
        QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80");
        QTest::newRow("stray continuation after ASCII run") << QByteArray("abcdefghij\x80");
        // The length is given explicitly because the literal would otherwise end at the zero byte.
        QTest::newRow("zero byte") << QByteArray("a\0b", 3);
    }
    // Raw database bytes written with appendUtf8 must produce the same output as QString::fromUtf8
    // followed by appendText. The writer must therefore treat invalid sequences exactly as Qt's
    // decoder does, replacing them with U+FFFD.
    void storedTextIsWrittenAsQStringReadsIt()
    {
        QFETCH(QByteArray, utf8);
        wire::RowSetWriter stored;
        stored.beginRow(1);
        stored.appendUtf8(utf8);
        wire::RowSetWriter read;
        read.beginRow(1);
        read.appendText(QString::fromUtf8(utf8));
        const QList<ColumnInfo> columns(1);
        // Both writers finish with one default column and cursor 0, so only the text encoding can
        // differ.
        QCOMPARE(stored.finish(columns, 0), read.finish(columns, 0));
    }

    void rowSetsOfEveryShape_data()
    {
        QTest::addColumn<RowSet>("rows");
        RowSet wide;
        // The existing comment explains the 300; each column gets a distinct name and a declared
        // type, which adds to the size of the column list.
        for (int i = 0; i < 300; ++i) {   // columns that take more room than is kept in front of the rows
            ColumnInfo column;
            column.name = QStringLiteral("Column%1").arg(i);
            column.declaredType = QStringLiteral("VARCHAR(40)");
            wide.columns << column;
        }
        // Row(300, x) builds one row of 300 equal texts, matching the column count.
        wide.rows << Row(300, QStringLiteral("x"));
        RowSet repeated;
        repeated.columns = QList<ColumnInfo>(3);
        // Days cycle through i % 28 + 1, zero-padded to two digits; for example i = 30 gives 3 and
        // the text 2008-08-03.
        for (int i = 0; i < 3000; ++i) {
            // Texts that repeat, and texts alike in length, start and end that must not be taken for each other.
            repeated.rows << Row{QStringLiteral("2008-08-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0')),
                                 QStringLiteral("AAAAAAAA%1BBBBBBBB").arg(i % 10), QStringLiteral("支出类别%1").arg(i % 20)};
        }
        QTest::newRow("sample") << samples::rowSet();
        // A packet with columns and no rows must still round-trip.
        QTest::newRow("columns only") << RowSet{samples::rowSet().columns, {}};
        QTest::newRow("wide") << wide;
        QTest::newRow("repeated texts") << repeated;
    }
    void rowSetsOfEveryShape()
    {
        QFETCH(RowSet, rows);
        // Cursor 3 is non-zero, so these packets are not in the last-packet form.
        const FetchPacket packet{rows, 3};
        const QByteArray bytes = wire::encodeFetchPacket(packet);
        QVERIFY(wire::decodeFetchPacket(bytes) == packet);
        // Every shape must also pass through Qt's parser and writer byte for byte.
        QCOMPARE(QCborValue::fromCbor(bytes).toCbor(), bytes);
        // The columns member inside a packet must be byte-identical to encoding the column list on
        // its own.
        QCOMPARE(cbor(QCborValue::fromCbor(bytes).toMap().value(QStringLiteral("columns"))), wire::toCbor(rows.columns));
    }

    void values_data()
    {
        QTest::addColumn<QVariant>("sent");
        QTest::addColumn<QVariant>("received");
        // Integers of any width arrive as qint64, and unsigned 5 becomes signed 5.
        QTest::newRow("int") << QVariant(5) << QVariant(qint64(5));
        QTest::newRow("uint") << QVariant(5u) << QVariant(qint64(5));
        // Floats widen to double; 1.5 is exact in both, so the values compare equal.
        QTest::newRow("float") << QVariant(1.5f) << QVariant(1.5);
        // A null of any type arrives as an invalid QVariant, so the type of a null is not kept.
        QTest::newRow("typed null") << QVariant(QMetaType::fromType<QString>()) << QVariant();
        QTest::newRow("empty text") << QVariant(QStringLiteral("")) << QVariant(QStringLiteral(""));
        // Dates and date-times arrive as text, with a space between date and time and seconds
        // included.
        QTest::newRow("date") << QVariant(QDate(2008, 8, 30)) << QVariant(QStringLiteral("2008-08-30"));
        QTest::newRow("date-time") << QVariant(QDateTime(QDate(2008, 8, 30), QTime(13, 5, 9)))
                                   << QVariant(QStringLiteral("2008-08-30 13:05:09"));
        // A string list arrives as a plain variant list, and map values widen as other integers
        // do.
        QTest::newRow("string list") << QVariant(QStringList{QStringLiteral("a"), QStringLiteral("乙")})
                                     << QVariant(QVariantList{QStringLiteral("a"), QStringLiteral("乙")});
        QTest::newRow("map") << QVariant(QVariantMap{{QStringLiteral("k"), 1}})
                             << QVariant(QVariantMap{{QStringLiteral("k"), qint64(1)}});
    }
    void values()
    {
        QFETCH(QVariant, sent);
        QFETCH(QVariant, received);
        const QVariant decoded = wire::fromCbor<QVariant>(wire::toCbor(sent));
        // QVariant equality can compare numbers of different types as equal, so the type is
        // checked on its own first.
        QCOMPARE(decoded.typeId(), received.typeId());
        QCOMPARE(decoded, received);
    }

    void unsupportedValueIsRefusedBeforeSending()
    {
        // A value with no wire form throws DataError from the encoder, so nothing partial is
        // written.
        QVERIFY_THROWS_EXCEPTION(DataError, wire::toCbor(QVariant(QPointF(1, 2))));
    }

    void framesSurviveAnySplit_data()
    {
        QTest::addColumn<int>("pieceSize");
        // Small sizes split headers and payloads at many offsets; 4096 is smaller than the
        // 10000-byte payload, so that payload still spans pieces.
        for (int size : {1, 2, 3, 5, 4096})
            QTest::addRow("pieces of %d", size) << size;
    }
    void framesSurviveAnySplit()
    {
        QFETCH(int, pieceSize);
        // The payloads include an empty one and one made only of zero bytes, so neither length
        // zero nor zero bytes may end a frame early.
        const QList<QByteArray> payloads = {QByteArray("first"), QByteArray(), QByteArray(10000, 'x'), QByteArray("\0\0", 2)};
        QByteArray stream;
        for (const QByteArray &p : payloads)
            stream += encodeFrame(p);
        FrameReader reader(MaxRequestBytes);
        QList<QByteArray> received;
        // mid returns a shorter last piece when fewer than pieceSize bytes remain.
        for (qsizetype at = 0; at < stream.size(); at += pieceSize) {
            reader.append(stream.mid(at, pieceSize));
            QByteArray frame;
            // One append can complete several frames, so the reader is drained after every piece.
            while (reader.next(frame))
                received.append(frame);
        }
        QCOMPARE(received, payloads);
        // After the last frame no bytes may stay buffered.
        QCOMPARE(reader.pendingBytes(), 0);
    }

    void oversizedFrameIsRefusedFromItsHeader()
    {
        FrameReader reader(1000);
        // The payload is one byte over the reader's limit of 1000.
        QByteArray frame = encodeFrame(QByteArray(1001, 'x'));
        // Only the header is supplied, so the refusal must come from the declared length, before
        // any payload arrives.
        reader.append(frame.left(FrameHeaderBytes));
        QByteArray payload;
        QVERIFY_THROWS_EXCEPTION(ProtocolError, reader.next(payload));
    }

    void malformedRequestsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("payload");
        const QCborMap fetch = tree(samples::fetchRequest());
        const QCborMap delta = tree(samples::delta());
        QCborArray deep;
        // Wrapping 5000 times gives arrays nested 5000 deep, which the reader must refuse.
        for (int i = 0; i < 5000; ++i)
            deep = QCborArray{deep};
        // Members are inserted in the order given, to build requests with chosen members missing
        // or of the wrong type.
        const auto map = [](std::initializer_list<std::pair<const char *, QCborValue>> members) {
            QCborMap result;
            for (const auto &[key, value] : members)
                result.insert(QLatin1StringView(key), value);
            return result;
        };

        QTest::newRow("not CBOR") << QByteArray("\xff\xfe garbage", 10);
        QTest::newRow("empty") << QByteArray();
        // Dropping the last 3 bytes leaves the CBOR incomplete.
        QTest::newRow("truncated CBOR") << requestBytes(Op::Fetch, fetch).chopped(3);
        // One zero byte after a complete request must be refused, not ignored.
        QTest::newRow("trailing bytes") << requestBytes(Op::Fetch, fetch) + QByteArray("\x00", 1);
        QTest::newRow("indefinite length") << QByteArray::fromHex("bf62696401626f70656566657463686461726773a0ff");
        QTest::newRow("array instead of map") << cbor(QCborArray{1, 2});
        QTest::newRow("no id") << cbor(map({{"op", QStringLiteral("fetch")}}));
        QTest::newRow("negative id") << cbor(map({{"id", -1}, {"op", QStringLiteral("fetch")}}));
        QTest::newRow("op not text") << cbor(map({{"id", 1}, {"op", 3}}));
        QTest::newRow("args not a map") << cbor(map({{"id", 1}, {"op", QStringLiteral("fetch")}, {"args", 5}}));
        QTest::newRow("unknown op") << requestBytes("dropEverything", {});
        // serveBytes stands for the server after the handshake, so a second hello is refused.
        QTest::newRow("second hello") << encodeRequest({7, QLatin1String(Op::Hello), helloArgs()});
        QTest::newRow("provider not text") << requestBytes(Op::Fetch, withMember(fetch, "provider", 12));
        QTest::newRow("unknown module") << requestBytes(Op::Fetch, withMember(fetch, "module", QStringLiteral("Other")));
        QTest::newRow("params not a map") << requestBytes(Op::Fetch, withMember(fetch, "params", QCborArray{}));
        QTest::newRow("param key not text") << requestBytes(Op::Fetch, withMember(fetch, "params", QCborMap{{1, 2}}));
        // 2^40 does not fit in an int, so the value is refused rather than truncated.
        QTest::newRow("packet size beyond int") << requestBytes(Op::Fetch, withMember(fetch, "packetSize", qint64(1) << 40));
        QTest::newRow("tagged value") << requestBytes(Op::Fetch, withMember(fetch, "params",
            QCborMap{{QStringLiteral("d"), QCborValue(QCborKnownTags::DateTimeString, QStringLiteral("2008-08-30T00:00:00Z"))}}));
        QTest::newRow("deep nesting") << requestBytes(Op::Call, map({{"method", QStringLiteral("SetFilter")}, {"args", deep}}));
        // Naming one column makes the sample's rows wider than the column list.
        QTest::newRow("row wider than columns") << requestBytes(Op::Apply, withMember(delta, "columns", QCborArray{QStringLiteral("ZBID")}));
        QTest::newRow("list in a row") << [&] {
            QCborArray changes = delta.value(QStringLiteral("changes")).toArray();
            // The first change's new values gain a list among them, and a row may hold only plain
            // values.
            changes[0] = withMember(changes.at(0).toMap(), "new", QCborArray{1, 1, QCborArray{1}});
            return requestBytes(Op::Apply, withMember(delta, "changes", changes));
        }();
        QTest::newRow("modify without flags") << [&] {
            QCborArray changes = delta.value(QStringLiteral("changes")).toArray();
            QCborMap modify = changes.at(1).toMap();
            // The second change, a modify, loses its changed flags.
            modify.remove(QStringLiteral("changed"));
            changes[1] = modify;
            return requestBytes(Op::Apply, withMember(delta, "changes", changes));
        }();
        QTest::newRow("unknown change kind") << [&] {
            QCborArray changes = delta.value(QStringLiteral("changes")).toArray();
            changes[0] = withMember(changes.at(0).toMap(), "kind", QStringLiteral("upsert"));
            return requestBytes(Op::Apply, withMember(delta, "changes", changes));
        }();
        QTest::newRow("steps not a list") << requestBytes(Op::Batch, map({{"steps", QStringLiteral("all")}}));
        QTest::newRow("unknown step") << requestBytes(Op::Batch, map({{"steps", QCborArray{map({{"kind", QStringLiteral("drop")}})}}}));
        QTest::newRow("call without method") << requestBytes(Op::Call, {});
        QTest::newRow("fetchMore without cursor") << requestBytes(Op::FetchMore, map({{"packetSize", 50}}));
        QTest::newRow("cursor not a number") << requestBytes(Op::CloseCursor, map({{"cursor", QStringLiteral("1")}}));
        QTest::newRow("password not text") << requestBytes(Op::Login, map({{"user", QStringLiteral("SYS")}, {"password", 1}}));
        QTest::newRow("negative chunk offset") << requestBytes(Op::BackupChunk, map({{"offset", -1}, {"maxBytes", 10}}));
        // A chunk of zero bytes is refused, as is one over MaxChunkBytes by a single byte.
        QTest::newRow("empty chunk") << requestBytes(Op::BackupChunk, map({{"offset", 0}, {"maxBytes", 0}}));
        QTest::newRow("huge chunk") << requestBytes(Op::BackupChunk, map({{"offset", 0}, {"maxBytes", MaxChunkBytes + 1}}));
        QTest::newRow("restore text instead of bytes") << requestBytes(Op::RestoreChunk, map({{"bytes", QStringLiteral("abc")}}));
    }
    void malformedRequestsAreRefused()
    {
        QFETCH(QByteArray, payload);
        auto recorder = std::make_shared<Recorder>();
        RecordingService service(recorder);
        const Reply reply = serveBytes(service, payload);
        // Every malformed payload gets a protocol error with a message.
        QVERIFY(!reply.ok);
        QCOMPARE(reply.errorKind, QStringLiteral("protocol"));
        QVERIFY(!reply.errorMessage.isEmpty());
        // The connection stays open, and takeOps shows that no operation reached the session.
        QVERIFY(!reply.closeAfter);
        QCOMPARE(recorder->takeOps(), QStringList());
    }

    void sessionFailuresBecomeErrorReplies_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("thrown");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("closeAfter");
        // Columns: the message the Recorder throws, the kind of failure, the expected error kind,
        // and whether the session closes. A closing failure still reports kind data.
        QTest::newRow("database message") << QStringLiteral("找不到表 XYZ（no such table: XYZ）") << int(Recorder::DataFailure) << "data" << false;
        QTest::newRow("chinese message") << QStringLiteral("帐套代码只能是一个目录名称") << int(Recorder::DataFailure) << "data" << false;
        QTest::newRow("administrator password") << QStringLiteral("需要服务器管理员密码") << int(Recorder::AdminFailure) << "admin" << false;
        QTest::newRow("session ends") << QStringLiteral("登录失败次数过多") << int(Recorder::ClosingFailure) << "data" << true;
    }
    void sessionFailuresBecomeErrorReplies()
    {
        QFETCH(QString, failure);
        QFETCH(int, thrown);
        QFETCH(QString, kind);
        QFETCH(bool, closeAfter);
        auto recorder = std::make_shared<Recorder>();
        // The Recorder throws this message, as the chosen failure kind, when the execute request
        // reaches it.
        recorder->failWith = failure;
        recorder->failure = Recorder::Failure(thrown);
        RecordingService service(recorder);
        const Reply reply = serveBytes(service, encodeRequest({7, QLatin1String(Op::Execute), wire::toCbor(samples::executeRequest())}));
        QVERIFY(!reply.ok);
        // The error reply keeps the request's id so the client can match it, and the message
        // passes through unchanged.
        QCOMPARE(reply.id, 7);
        QCOMPARE(reply.errorKind, kind);
        QCOMPARE(reply.errorMessage, failure);
        QCOMPARE(reply.closeAfter, closeAfter);
    }

    void rowsFromAnotherEncoder()
    {
        // Encodings our writer does not produce but another server may: half and single
        // floats, integers in wider heads than needed, undefined; no cursor (complete).
        QCborMap set;
        // Five default columns, one for each value in the hand-written row.
        set.insert(QStringLiteral("columns"), QCborValue::fromCbor(wire::toCbor(QList<ColumnInfo>(5))));
        const QByteArray row = QByteArray::fromHex("85" "f93c00" "fa3fc00000" "1b0000000000000007" "f7" "3903e7");
        set.insert(QStringLiteral("rows"), QCborArray());
        // The rows member is written last as an empty array, so its final byte is that array's
        // head.
        QByteArray bytes = cbor(set);
        QVERIFY(bytes.endsWith(QByteArray::fromHex("80")));
        // The empty-array head is replaced by a one-element array head followed by the foreign
        // row, splicing the row into rows.
        bytes.chop(1);
        bytes += QByteArray::fromHex("81") + row;
        const FetchPacket packet = wire::decodeFetchPacket(bytes);
        // The packet has no cursor member, and that reads as 0, a complete result.
        QCOMPARE(packet.cursor, 0);
        QCOMPARE(packet.rows.rows.size(), 1);
        // Each foreign encoding must decode to the value our own writer would produce.
        QCOMPARE(packet.rows.rows.at(0), (Row{1.0, 1.5, qint64(7), QVariant(), qint64(-1000)}));
    }

    void malformedResultsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("reply");
        const QByteArray rows = wire::encodeFetchPacket(samples::fetchPacket());
        const QByteArray good = encodeReply(Reply::success(3, rows));
        // Each variant below starts from the valid packet's tree and breaks one member.
        QCborMap narrow = QCborValue::fromCbor(rows).toMap();
        narrow.insert(QStringLiteral("columns"), QCborArray{QCborValue::fromCbor(wire::toCbor(samples::rowSet().columns.at(0)))});
        QCborMap tagged = QCborValue::fromCbor(rows).toMap();
        tagged.insert(QStringLiteral("rows"), QCborArray{QCborArray{QCborValue(QCborKnownTags::DateTimeString, QStringLiteral("x"))}});
        QCborMap nested = QCborValue::fromCbor(rows).toMap();
        nested.insert(QStringLiteral("rows"), QCborArray{QCborArray{QCborArray{1}}});
        QCborMap columns = QCborValue::fromCbor(rows).toMap();
        columns.insert(QStringLiteral("columns"), QCborArray{1, 2});
        QCborMap cursor = QCborValue::fromCbor(rows).toMap();
        cursor.insert(QStringLiteral("cursor"), QStringLiteral("7"));
        QByteArray hugeCount = QByteArray::fromHex("a164726f77739b7fffffffffffffff");   // {"rows": [2^63-1 rows...]}

        QByteArray badKey = rows;
        // Only the column key is changed; its length head stays the same, so the rest of the bytes
        // still parse.
        badKey.replace(QByteArray("\x64name"), QByteArray("\x64\xff\xfe\xfd\xfc"));   // not UTF-8

        QTest::newRow("truncated") << good.chopped(7);
        QTest::newRow("column key not UTF-8") << encodeReply(Reply::success(3, badKey));
        // A zero byte after a valid reply must be refused.
        QTest::newRow("trailing bytes") << good + '\0';
        QTest::newRow("no id") << cbor(QCborMap{{QStringLiteral("result"), 1}});
        QTest::newRow("neither result nor error") << cbor(QCborMap{{QStringLiteral("id"), 1}});
        QTest::newRow("not a map") << cbor(QCborArray{1});
        QTest::newRow("rows wider than columns") << encodeReply(Reply::success(3, cbor(narrow)));
        QTest::newRow("tagged value in a row") << encodeReply(Reply::success(3, cbor(tagged)));
        QTest::newRow("list in a row") << encodeReply(Reply::success(3, cbor(nested)));
        QTest::newRow("columns not maps") << encodeReply(Reply::success(3, cbor(columns)));
        QTest::newRow("cursor not a number") << encodeReply(Reply::success(3, cbor(cursor)));
        QTest::newRow("rows not a map") << encodeReply(Reply::success(3, cbor(QCborArray{})));
        // The declared row count is far larger than the bytes that follow, and decoding must end
        // in ProtocolError.
        QTest::newRow("announced rows that are not there") << encodeReply(Reply::success(3, hugeCount));
        // A row announcing more values than the columns, refused before any is built.
        QCborMap oneColumn;
        oneColumn.insert(QStringLiteral("columns"), QCborValue::fromCbor(wire::toCbor(QList<ColumnInfo>(1))));
        oneColumn.insert(QStringLiteral("rows"), QCborArray());
        // The empty rows array is chopped and replaced by hand-written bytes, as in
        // rowsFromAnotherEncoder.
        QByteArray hugeWidth = cbor(oneColumn);
        hugeWidth.chop(1);
        hugeWidth += QByteArray::fromHex("81" "9b0000010000000000" "00");
        QTest::newRow("row announcing 2^40 values") << encodeReply(Reply::success(3, hugeWidth));
        QCborMap rowsFirst;
        // rows is inserted before columns; the packet is refused in that order, so a writer must
        // put columns first.
        rowsFirst.insert(QStringLiteral("rows"), QCborArray{QCborArray{1}});
        rowsFirst.insert(QStringLiteral("columns"), QCborValue::fromCbor(wire::toCbor(QList<ColumnInfo>(1))));
        QTest::newRow("rows before columns") << encodeReply(Reply::success(3, cbor(rowsFirst)));
    }
    void malformedResultsAreRefused()
    {
        QFETCH(QByteArray, reply);
        // The expression covers both decodeReply and decodeFetchPacket, so ProtocolError from
        // either step passes.
        QVERIFY_THROWS_EXCEPTION(ProtocolError, wire::decodeFetchPacket(decodeReply(reply).result));
    }

    void handshake_data()
    {
        QTest::addColumn<QByteArray>("args");
        QTest::addColumn<bool>("accepted");
        // The accepted hello args, parsed so single members can be changed.
        const QCborMap ours = QCborValue::fromCbor(helloArgs()).toMap();
        QTest::newRow("ours") << helloArgs() << true;
        // Any version other than ProtocolVersion is refused, and so is a version written as text.
        QTest::newRow("other version") << cbor(withMember(ours, "version", ProtocolVersion + 1)) << false;
        QTest::newRow("version as text") << cbor(withMember(ours, "version", QStringLiteral("1"))) << false;
        QTest::newRow("other protocol") << cbor(withMember(ours, "protocol", QStringLiteral("http"))) << false;
        // Empty args are refused as well.
        QTest::newRow("nothing") << QByteArray() << false;
    }
    void handshake()
    {
        QFETCH(QByteArray, args);
        QFETCH(bool, accepted);
        QString error;
        // The error text is set exactly when the hello is refused.
        QCOMPARE(acceptHello({1, QLatin1String(Op::Hello), args}, error), accepted);
        QCOMPARE(error.isEmpty(), accepted);
    }
};

// The test runs without a GUI application object, since nothing here draws.
QTEST_GUILESS_MAIN(RemoteWireTest)
#include "tst_remote_wire.moc"
