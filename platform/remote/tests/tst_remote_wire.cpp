#include "RecordingService.h"
#include "SampleMessages.h"

#include "platform/remote/ChangeSetStream.h"
#include "platform/remote/FrameCodec.h"
#include "platform/remote/Messages.h"
#include "platform/remote/Protocol.h"
#include "platform/remote/RowSetStream.h"
#include "platform/remote/ServiceDispatcher.h"
#include "platform/remote/WireFormat.h"

#include <QCborArray>
#include <QDate>
#include <QPointF>
#include <QTest>

#include <functional>

using namespace lm;
using namespace lm::remote;

using Check = std::function<void()>;
Q_DECLARE_METATYPE(Check)
Q_DECLARE_METATYPE(lm::RowSet)

namespace {

// Encodes to bytes and back, as a value crosses the wire.
template<class T>
Check crossing(T value)
{
    return [value] {
        const QByteArray bytes = wire::encode(value).toCbor();
        const T decoded = wire::decodeAs<T>(QCborValue::fromCbor(bytes));
        QVERIFY(decoded == value);
        QCOMPARE(wire::encode(decoded).toCbor(), bytes);
    };
}

QByteArray cbor(const QCborValue &value) { return value.toCbor(); }

QByteArray requestBytes(const char *op, const QCborMap &args)
{
    Request request;
    request.id = 7;
    request.op = QString::fromLatin1(op);
    request.args = args;
    return encodeRequest(request);
}

QCborMap withMember(QCborMap map, const char *key, const QCborValue &value)
{
    map.insert(QLatin1StringView(key), value);
    return map;
}

// Reads the written form straight from its bytes and the general way; both must agree with
// the value that was written.
template<class T>
Check readDirectly(T value, std::optional<T> (*read)(QByteArrayView))
{
    return [value, read] {
        const QByteArray bytes = wire::toCbor(value);
        QCOMPARE(bytes, wire::encode(value).toCbor());
        const std::optional<T> direct = read(bytes);
        QVERIFY(direct.has_value());
        QVERIFY(*direct == value);
        QVERIFY(*direct == wire::decodeAs<T>(QCborValue::fromCbor(bytes)));
    };
}

// What the server does with one frame after the handshake.
Reply serveBytes(RemoteService &service, const QByteArray &payload)
{
    Request request;
    QString error;
    if (!decodeRequest(payload, request, error))
        return Reply::failure(request.id, QLatin1String(ErrorKind::Protocol), error);
    return serve(service, request);
}

} // namespace

class RemoteWireTest : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<Check>("check");
        QTest::newRow("fetch request") << crossing(samples::fetchRequest());
        QTest::newRow("fetched rows") << Check([] {
            QVERIFY(wire::decodeRowSet(wire::encodeRowSet(samples::rowSet())) == samples::rowSet());
        });
        QTest::newRow("empty rows") << Check([] { QVERIFY(wire::decodeRowSet(wire::encodeRowSet(RowSet())) == RowSet()); });
        QTest::newRow("rows as a tree") << Check([] {
            // What a client without a streaming reader would see.
            const QCborMap tree = QCborValue::fromCbor(wire::encodeRowSet(samples::rowSet())).toMap();
            QCOMPARE(tree.value(QStringLiteral("rows")).toArray().at(0).toArray(), wire::encode(samples::mixedRow()).toArray());
            QCOMPARE(tree.value(QStringLiteral("columns")), wire::encode(samples::rowSet().columns));
        });
        QTest::newRow("change set") << crossing(samples::delta());
        QTest::newRow("apply result") << crossing(samples::applyResult());
        QTest::newRow("execute request") << crossing(samples::executeRequest());
        QTest::newRow("batch steps") << crossing(samples::batchSteps());
        QTest::newRow("batch result") << crossing(samples::batchResult());
        QTest::newRow("call arguments") << crossing(samples::callArgs());
        QTest::newRow("account sets") << crossing(samples::accountSets());
        QTest::newRow("report module") << crossing(Module::DatasBb);
        QTest::newRow("bytes") << crossing(QByteArray(70000, '\0'));
        QTest::newRow("request envelope") << Check([] {
            const QCborMap args = wire::encode(samples::fetchRequest()).toMap();
            Request decoded;
            QString error;
            QVERIFY(decodeRequest(requestBytes(Op::Fetch, args), decoded, error));
            QCOMPARE(decoded.id, 7);
            QCOMPARE(decoded.op, QStringLiteral("fetch"));
            QCOMPARE(decoded.args, args);
        });
        QTest::newRow("reply envelope") << Check([] {
            const Reply ok = decodeReply(encodeReply(Reply::success(9, wire::encodeRowSet(samples::rowSet()))));
            QVERIFY(ok.ok);
            QCOMPARE(ok.id, 9);
            QVERIFY(wire::decodeRowSet(ok.result) == samples::rowSet());
            const Reply empty = decodeReply(encodeReply(Reply::success(11, QCborValue(QCborValue::Null))));
            QVERIFY(parseResult(empty.result).isNull());
            const Reply failed = decodeReply(encodeReply(Reply::failure(10, QStringLiteral("data"), QStringLiteral("no such table: X"))));
            QVERIFY(!failed.ok);
            QCOMPARE(failed.errorKind, QStringLiteral("data"));
            QCOMPARE(failed.errorMessage, QStringLiteral("no such table: X"));
        });
    }
    void roundTrip()
    {
        QFETCH(Check, check);
        check();
    }

    void changeSetsReadDirectly_data()
    {
        QTest::addColumn<Check>("check");
        QTest::newRow("change set") << readDirectly(samples::delta(), &wire::readDelta);
        QTest::newRow("apply result") << readDirectly(samples::applyResult(), &wire::readApplyResult);
        QTest::newRow("batch result") << readDirectly(samples::batchResult(), &wire::readBatchResult);
        QTest::newRow("batch steps") << Check([] {
            const QList<BatchStep> steps = samples::batchSteps();
            const QByteArray args = wire::batchArgs(steps);
            QCOMPARE(args, cbor(QCborMap{{QStringLiteral("steps"), wire::encode(steps)}}));
            QVERIFY(wire::readBatchArgs(args) == steps);
        });
        QTest::newRow("request envelope") << Check([] {
            const QByteArray args = wire::toCbor(samples::delta());
            const QByteArray payload = encodeRequest(9, QLatin1String(Op::Apply), args);
            Request request;
            request.id = 9;
            request.op = QLatin1String(Op::Apply);
            request.args = wire::encode(samples::delta()).toMap();
            QCOMPARE(payload, encodeRequest(request));
            const std::optional<wire::RequestEnvelope> envelope = wire::readRequestEnvelope(payload);
            QVERIFY(envelope.has_value());
            QCOMPARE(envelope->id, 9);
            QCOMPARE(envelope->op, QLatin1String(Op::Apply));
            QCOMPARE(envelope->args.toByteArray(), args);
        });
    }
    void changeSetsReadDirectly()
    {
        QFETCH(Check, check);
        check();
    }

    // A save in the form our client writes is served straight from its bytes, with the reply
    // the general way gives; any other form of it goes the general way.
    void savesServedDirectly_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("direct");
        const QCborMap delta = wire::encode(samples::delta()).toMap();
        // 1.25 as a half float (QCborValue would write it as a double).
        Delta halfFloat = samples::delta();
        halfFloat.changes[0].newValues[0] = 1.25;
        QByteArray halfFloatBytes = requestBytes(Op::Apply, wire::encode(halfFloat).toMap());
        QVERIFY(halfFloatBytes.contains(QByteArray::fromHex("fb3ff4000000000000")));
        halfFloatBytes.replace(QByteArray::fromHex("fb3ff4000000000000"), QByteArray::fromHex("f93d00"));
        QCborMap reordered;
        for (const char *key : {"maxErrors", "changes", "columns", "provider", "module"})
            reordered.insert(QLatin1StringView(key), delta.value(QLatin1StringView(key)));
        const QCborMap steps{{QStringLiteral("steps"), wire::encode(samples::batchSteps())}};

        QTest::newRow("apply") << requestBytes(Op::Apply, delta) << true;
        QTest::newRow("apply, members in another order") << requestBytes(Op::Apply, reordered) << true;
        QTest::newRow("batch") << requestBytes(Op::Batch, steps) << true;
        QTest::newRow("apply with a member of its own") << requestBytes(Op::Apply, withMember(delta, "comment", 1)) << false;
        QTest::newRow("apply without maxErrors") << requestBytes(Op::Apply, [&] { QCborMap m = delta; m.remove(QStringLiteral("maxErrors")); return m; }()) << false;
        QTest::newRow("half float in a row") << halfFloatBytes << false;
        QTest::newRow("text with a byte order mark") << requestBytes(Op::Apply, withMember(delta, "provider", QStringLiteral("\uFEFFpFykz"))) << false;
        QTest::newRow("batch with an envelope member of its own") << [&] {
            QCborMap envelope = QCborValue::fromCbor(requestBytes(Op::Batch, steps)).toMap();
            envelope.insert(QStringLiteral("trace"), 1);
            return cbor(envelope);
        }() << false;
        QTest::newRow("fetch") << requestBytes(Op::Fetch, wire::encode(samples::fetchRequest()).toMap()) << false;
    }
    void savesServedDirectly()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, direct);
        auto generalRecorder = std::make_shared<Recorder>();
        RecordingService generalService(generalRecorder);
        const Reply general = serveBytes(generalService, payload);
        QVERIFY2(general.ok, qPrintable(general.errorMessage));

        auto directRecorder = std::make_shared<Recorder>();
        RecordingService directService(directRecorder);
        const std::optional<Reply> served = serveDirect(directService, payload);
        QCOMPARE(served.has_value(), direct);
        if (!direct)
            return;
        QCOMPARE(encodeReply(*served), encodeReply(general));
        QCOMPARE(directRecorder->takeOps(), generalRecorder->takeOps());
        QVERIFY(directRecorder->delta == generalRecorder->delta);
        QVERIFY(directRecorder->steps == generalRecorder->steps);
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
        QTest::newRow("zero byte") << QByteArray("a\0b", 3);
    }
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
        QCOMPARE(stored.finish(columns), read.finish(columns));
    }

    void rowSetsOfEveryShape_data()
    {
        QTest::addColumn<RowSet>("rows");
        RowSet wide;
        for (int i = 0; i < 300; ++i) {   // columns that take more room than is kept in front of the rows
            ColumnInfo column;
            column.name = QStringLiteral("Column%1").arg(i);
            column.declaredType = QStringLiteral("VARCHAR(40)");
            wide.columns << column;
        }
        wide.rows << Row(300, QStringLiteral("x"));
        RowSet repeated;
        repeated.columns = QList<ColumnInfo>(3);
        for (int i = 0; i < 3000; ++i) {
            // Texts that repeat, and texts alike in length, start and end that must not be taken for each other.
            repeated.rows << Row{QStringLiteral("2008-08-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0')),
                                 QStringLiteral("AAAAAAAA%1BBBBBBBB").arg(i % 10), QStringLiteral("支出类别%1").arg(i % 20)};
        }
        QTest::newRow("sample") << samples::rowSet();
        QTest::newRow("columns only") << RowSet{samples::rowSet().columns, {}};
        QTest::newRow("wide") << wide;
        QTest::newRow("repeated texts") << repeated;
    }
    void rowSetsOfEveryShape()
    {
        QFETCH(RowSet, rows);
        const RowSet decoded = wire::decodeRowSet(wire::encodeRowSet(rows));
        QVERIFY(decoded == rows);
        QCOMPARE(cbor(QCborValue::fromCbor(wire::encodeRowSet(rows)).toMap().value(QStringLiteral("columns"))),
                 wire::encode(rows.columns).toCbor());
    }

    void values_data()
    {
        QTest::addColumn<QVariant>("sent");
        QTest::addColumn<QVariant>("received");
        QTest::newRow("int") << QVariant(5) << QVariant(qint64(5));
        QTest::newRow("uint") << QVariant(5u) << QVariant(qint64(5));
        QTest::newRow("float") << QVariant(1.5f) << QVariant(1.5);
        QTest::newRow("typed null") << QVariant(QMetaType::fromType<QString>()) << QVariant();
        QTest::newRow("empty text") << QVariant(QStringLiteral("")) << QVariant(QStringLiteral(""));
        QTest::newRow("date") << QVariant(QDate(2008, 8, 30)) << QVariant(QStringLiteral("2008-08-30"));
        QTest::newRow("date-time") << QVariant(QDateTime(QDate(2008, 8, 30), QTime(13, 5, 9)))
                                   << QVariant(QStringLiteral("2008-08-30 13:05:09"));
        QTest::newRow("string list") << QVariant(QStringList{QStringLiteral("a"), QStringLiteral("乙")})
                                     << QVariant(QVariantList{QStringLiteral("a"), QStringLiteral("乙")});
    }
    void values()
    {
        QFETCH(QVariant, sent);
        QFETCH(QVariant, received);
        const QVariant decoded = wire::decodeAs<QVariant>(QCborValue::fromCbor(wire::encode(sent).toCbor()));
        QCOMPARE(decoded.typeId(), received.typeId());
        QCOMPARE(decoded, received);
    }

    void unsupportedValueIsRefusedBeforeSending()
    {
        QVERIFY_THROWS_EXCEPTION(DataError, wire::encode(QVariant(QPointF(1, 2))));
    }

    void framesSurviveAnySplit_data()
    {
        QTest::addColumn<int>("pieceSize");
        for (int size : {1, 2, 3, 5, 4096})
            QTest::addRow("pieces of %d", size) << size;
    }
    void framesSurviveAnySplit()
    {
        QFETCH(int, pieceSize);
        const QList<QByteArray> payloads = {QByteArray("first"), QByteArray(), QByteArray(10000, 'x'), QByteArray("\0\0", 2)};
        QByteArray stream;
        for (const QByteArray &p : payloads)
            stream += encodeFrame(p);
        FrameReader reader(MaxRequestBytes);
        QList<QByteArray> received;
        for (qsizetype at = 0; at < stream.size(); at += pieceSize) {
            reader.append(stream.mid(at, pieceSize));
            QByteArray frame;
            while (reader.next(frame))
                received.append(frame);
        }
        QCOMPARE(received, payloads);
        QCOMPARE(reader.pendingBytes(), 0);
    }

    void oversizedFrameIsRefusedFromItsHeader()
    {
        FrameReader reader(1000);
        QByteArray frame = encodeFrame(QByteArray(1001, 'x'));
        reader.append(frame.left(FrameHeaderBytes));
        QByteArray payload;
        QVERIFY_THROWS_EXCEPTION(ProtocolError, reader.next(payload));
    }

    void malformedRequestsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("payload");
        const QCborMap fetch = wire::encode(samples::fetchRequest()).toMap();
        const QCborMap delta = wire::encode(samples::delta()).toMap();
        QCborArray deep;
        for (int i = 0; i < 5000; ++i)
            deep = QCborArray{deep};

        QTest::newRow("not CBOR") << QByteArray("\xff\xfe garbage", 10);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("truncated CBOR") << requestBytes(Op::Fetch, fetch).chopped(3);
        QTest::newRow("trailing bytes") << requestBytes(Op::Fetch, fetch) + QByteArray("\x00", 1);
        QTest::newRow("array instead of map") << cbor(QCborArray{1, 2});
        QTest::newRow("no id") << cbor(QCborMap{{QStringLiteral("op"), QStringLiteral("fetch")}});
        QTest::newRow("negative id") << cbor(QCborMap{{QStringLiteral("id"), -1}, {QStringLiteral("op"), QStringLiteral("fetch")}});
        QTest::newRow("op not text") << cbor(QCborMap{{QStringLiteral("id"), 1}, {QStringLiteral("op"), 3}});
        QTest::newRow("args not a map") << cbor(QCborMap{{QStringLiteral("id"), 1}, {QStringLiteral("op"), QStringLiteral("fetch")}, {QStringLiteral("args"), 5}});
        QTest::newRow("unknown op") << requestBytes("dropEverything", {});
        QTest::newRow("second hello") << requestBytes(Op::Hello, helloArgs());
        QTest::newRow("provider not text") << requestBytes(Op::Fetch, withMember(fetch, "provider", 12));
        QTest::newRow("unknown module") << requestBytes(Op::Fetch, withMember(fetch, "module", QStringLiteral("Other")));
        QTest::newRow("params not a map") << requestBytes(Op::Fetch, withMember(fetch, "params", QCborArray{}));
        QTest::newRow("param key not text") << requestBytes(Op::Fetch, withMember(fetch, "params", QCborMap{{1, 2}}));
        QTest::newRow("packet size beyond int") << requestBytes(Op::Fetch, withMember(fetch, "packetSize", qint64(1) << 40));
        QTest::newRow("tagged value") << requestBytes(Op::Fetch, withMember(fetch, "params",
            QCborMap{{QStringLiteral("d"), QCborValue(QCborKnownTags::DateTimeString, QStringLiteral("2008-08-30T00:00:00Z"))}}));
        QTest::newRow("deep nesting") << requestBytes(Op::Call, QCborMap{{QStringLiteral("method"), QStringLiteral("SetFilter")}, {QStringLiteral("args"), deep}});
        QTest::newRow("row wider than columns") << requestBytes(Op::Apply, withMember(delta, "columns", QCborArray{QStringLiteral("ZBID")}));
        QTest::newRow("modify without flags") << [&] {
            QCborArray changes = delta.value(QStringLiteral("changes")).toArray();
            QCborMap modify = changes.at(1).toMap();
            modify.remove(QStringLiteral("changed"));
            changes[1] = modify;
            return requestBytes(Op::Apply, withMember(delta, "changes", changes));
        }();
        QTest::newRow("unknown change kind") << [&] {
            QCborArray changes = delta.value(QStringLiteral("changes")).toArray();
            changes[0] = withMember(changes.at(0).toMap(), "kind", QStringLiteral("upsert"));
            return requestBytes(Op::Apply, withMember(delta, "changes", changes));
        }();
        QTest::newRow("steps not a list") << requestBytes(Op::Batch, QCborMap{{QStringLiteral("steps"), QStringLiteral("all")}});
        QTest::newRow("unknown step") << requestBytes(Op::Batch, QCborMap{{QStringLiteral("steps"), QCborArray{QCborMap{{QStringLiteral("kind"), QStringLiteral("drop")}}}}});
        QTest::newRow("call without method") << requestBytes(Op::Call, {});
        QTest::newRow("negative chunk offset") << requestBytes(Op::BackupChunk, QCborMap{{QStringLiteral("offset"), -1}, {QStringLiteral("maxBytes"), 10}});
        QTest::newRow("empty chunk") << requestBytes(Op::BackupChunk, QCborMap{{QStringLiteral("offset"), 0}, {QStringLiteral("maxBytes"), 0}});
        QTest::newRow("huge chunk") << requestBytes(Op::BackupChunk, QCborMap{{QStringLiteral("offset"), 0}, {QStringLiteral("maxBytes"), MaxChunkBytes + 1}});
        QTest::newRow("restore text instead of bytes") << requestBytes(Op::RestoreChunk, QCborMap{{QStringLiteral("bytes"), QStringLiteral("abc")}});
    }
    void malformedRequestsAreRefused()
    {
        QFETCH(QByteArray, payload);
        auto recorder = std::make_shared<Recorder>();
        RecordingService service(recorder);
        const Reply reply = serveBytes(service, payload);
        QVERIFY(!reply.ok);
        QCOMPARE(reply.errorKind, QStringLiteral("protocol"));
        QVERIFY(!reply.errorMessage.isEmpty());
        QCOMPARE(recorder->takeOps(), QStringList());
    }

    void sessionFailuresBecomeErrorReplies_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("database message") << QStringLiteral("no such table: XYZ");
        QTest::newRow("chinese message") << QStringLiteral("帐套代码只能是一个目录名称");
    }
    void sessionFailuresBecomeErrorReplies()
    {
        QFETCH(QString, failure);
        auto recorder = std::make_shared<Recorder>();
        recorder->failWith = failure;
        RecordingService service(recorder);
        const Reply reply = serveBytes(service, requestBytes(Op::Execute, wire::encode(samples::executeRequest()).toMap()));
        QVERIFY(!reply.ok);
        QCOMPARE(reply.id, 7);
        QCOMPARE(reply.errorKind, QStringLiteral("data"));
        QCOMPARE(reply.errorMessage, failure);
    }

    void rowsFromAnotherEncoder()
    {
        // Encodings our writer does not produce but another server may: half and single
        // floats, integers in wider heads than needed, undefined.
        QCborMap set;
        set.insert(QStringLiteral("columns"), wire::encode(QList<ColumnInfo>(5)));
        const QByteArray row = QByteArray::fromHex("85" "f93c00" "fa3fc00000" "1b0000000000000007" "f7" "3903e7");
        set.insert(QStringLiteral("rows"), QCborArray());
        QByteArray bytes = cbor(set);
        QVERIFY(bytes.endsWith(QByteArray::fromHex("80")));
        bytes.chop(1);
        bytes += QByteArray::fromHex("81") + row;
        const RowSet rows = wire::decodeRowSet(bytes);
        QCOMPARE(rows.rows.size(), 1);
        QCOMPARE(rows.rows.at(0), (Row{1.0, 1.5, qint64(7), QVariant(), qint64(-1000)}));
    }

    void malformedResultsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("reply");
        const QByteArray rows = wire::encodeRowSet(samples::rowSet());
        const QByteArray good = encodeReply(Reply::success(3, rows));
        QCborMap narrow = QCborValue::fromCbor(rows).toMap();
        narrow.insert(QStringLiteral("columns"), QCborArray{wire::encode(samples::rowSet().columns.at(0))});
        QCborMap tagged = QCborValue::fromCbor(rows).toMap();
        tagged.insert(QStringLiteral("rows"), QCborArray{QCborArray{QCborValue(QCborKnownTags::DateTimeString, QStringLiteral("x"))}});
        QCborMap nested = QCborValue::fromCbor(rows).toMap();
        nested.insert(QStringLiteral("rows"), QCborArray{QCborArray{QCborArray{1}}});
        QCborMap columns = QCborValue::fromCbor(rows).toMap();
        columns.insert(QStringLiteral("columns"), QCborArray{1, 2});
        QByteArray hugeCount = QByteArray::fromHex("a164726f77739b7fffffffffffffff");   // {"rows": [2^63-1 rows...]}

        QByteArray badKey = rows;
        badKey.replace(QByteArray("\x64name"), QByteArray("\x64\xff\xfe\xfd\xfc"));   // not UTF-8

        QTest::newRow("truncated") << good.chopped(7);
        QTest::newRow("column key not UTF-8") << encodeReply(Reply::success(3, badKey));
        QTest::newRow("trailing bytes") << good + '\0';
        QTest::newRow("no id") << cbor(QCborMap{{QStringLiteral("result"), 1}});
        QTest::newRow("neither result nor error") << cbor(QCborMap{{QStringLiteral("id"), 1}});
        QTest::newRow("not a map") << cbor(QCborArray{1});
        QTest::newRow("rows wider than columns") << encodeReply(Reply::success(3, cbor(narrow)));
        QTest::newRow("tagged value in a row") << encodeReply(Reply::success(3, cbor(tagged)));
        QTest::newRow("list in a row") << encodeReply(Reply::success(3, cbor(nested)));
        QTest::newRow("columns not maps") << encodeReply(Reply::success(3, cbor(columns)));
        QTest::newRow("rows not a map") << encodeReply(Reply::success(3, cbor(QCborArray{})));
        QTest::newRow("announced rows that are not there") << encodeReply(Reply::success(3, hugeCount));
    }
    void malformedResultsAreRefused()
    {
        QFETCH(QByteArray, reply);
        QVERIFY_THROWS_EXCEPTION(ProtocolError, wire::decodeRowSet(decodeReply(reply).result));
    }

    void handshake_data()
    {
        QTest::addColumn<QCborMap>("args");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("ours") << helloArgs() << true;
        QTest::newRow("other version") << withMember(helloArgs(), "version", ProtocolVersion + 1) << false;
        QTest::newRow("other protocol") << withMember(helloArgs(), "protocol", QStringLiteral("http")) << false;
        QTest::newRow("nothing") << QCborMap() << false;
    }
    void handshake()
    {
        QFETCH(QCborMap, args);
        QFETCH(bool, accepted);
        Request request;
        request.op = QLatin1String(Op::Hello);
        request.args = args;
        QString error;
        QCOMPARE(acceptHello(request, error), accepted);
        QCOMPARE(error.isEmpty(), accepted);
    }
};

QTEST_GUILESS_MAIN(RemoteWireTest)
#include "tst_remote_wire.moc"
