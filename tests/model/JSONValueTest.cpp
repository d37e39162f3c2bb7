/*
 * Pins how JSON text becomes a JSONValue tree and how the tree is compared, edited, measured and
 * written back. Most tests follow that round: parse bytes, look at the tree, then check toJson or
 * jsonSize against it. Others target what callers cannot see, such as block-wise string reading,
 * storage shared between copies and the pools for short keys and texts. Those pools outlive a
 * single test, so the tests around them must hold whatever ran before. Random tests use fixed
 * seeds and can be repeated.
 */
#include "model/JSONValue.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <map>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// The view takes its length from the terminating zero, so this helper suits literals without a
// zero byte inside. Tests with built texts call JSONValue::parse directly.
JSONValue parse(const char *text) { return JSONValue::parse(QByteArrayView(text)); }

} // namespace

TEST(JSONValue, ParsesEveryCaseIncludingTopLevelFragments)
{
    EXPECT_EQ(parse("true").type(), JSONValue::Type::Bool);
    EXPECT_EQ(parse("null").type(), JSONValue::Type::Null);
    EXPECT_EQ(parse(" \"x\" ").toString(), u"x"_s);
    // Numbers compare by value and not by spelling, but no kind is converted to another: 1 is not
    // true, an empty string is not null, and "10" is not 10.
    EXPECT_EQ(parse("1"), parse("1.0"));
    EXPECT_EQ(parse("1").number(), 1.0);
    EXPECT_NE(parse("1"), parse("true"));
    EXPECT_NE(parse("\"\""), parse("null"));
    EXPECT_NE(parse("\"10\""), parse("10"));
    // The two are equal, yet the sign is not lost: another test reads it back with signbit.
    EXPECT_EQ(parse("-0"), parse("0"));
    EXPECT_EQ(parse("[null]").array()->at(0).type(), JSONValue::Type::Null);
    EXPECT_EQ(parse("2.5e3").number(), 2500.0);
}

TEST(JSONValue, ObjectEqualityIgnoresOrderArraysDoNot)
{
    EXPECT_EQ(parse(R"({"a":1,"b":2})"), parse(R"({"b":2,"a":1})"));
    EXPECT_NE(parse("[1,2]"), parse("[2,1]"));
    // A member that holds null is still a member, so it differs from one that is absent.
    EXPECT_NE(parse(R"({"a":1})"), parse(R"({"a":1,"b":null})"));
}

TEST(JSONValue, StringsCompareUnderCanonicalEquivalence)
{
    const JSONValue precomposed(u"caf\u00e9"_s);
    const JSONValue decomposed(u"cafe\u0301"_s);
    // The first is one code point for the accented letter, the second a plain letter and a
    // combining accent. Equality treats them as the same text, while a missing accent still makes
    // a difference.
    EXPECT_EQ(precomposed, decomposed);
    EXPECT_NE(JSONValue(u"cafe"_s), decomposed);
    // Keys too: one member, whatever form the key was written in.
    JSONObject object;
    object.insert(u"\u00e9t\u00e9"_s, 1);
    EXPECT_TRUE(object.contains(u"e\u0301te\u0301"_s));
    // This replaces the value under the key in its other form and adds no second member.
    object.insert(u"e\u0301te\u0301"_s, 2);
    EXPECT_EQ(object.size(), 1);
}

TEST(JSONValue, DecodesEscapesAndUtf8)
{
    // In a raw string the compiler leaves the backslashes alone, so the parser does the decoding.
    // The two halves of the surrogate pair must join into one character.
    EXPECT_EQ(parse(R"("a\"b\\c\/d\n\u00e9\ud83d\ude00")").toString(),
              u"a\"b\\c/d\n\u00e9\U0001F600"_s);
    EXPECT_EQ(parse("\"\xc3\xa9t\xc3\xa9 \xf0\x9f\x98\x80\"").toString(),
              u"\u00e9t\u00e9 \U0001F600"_s);
    // A byte-order mark before the text is accepted.
    EXPECT_EQ(parse("\xef\xbb\xbf{}"), JSONValue(JSONObject()));
}

TEST(JSONValue, RepeatedKeyKeepsTheLastValue)
{
    // The size of the object plays no part here: the later member wins and 1 is gone.
    EXPECT_EQ(parse(R"({"a":1,"a":2})").object()->value(u"a"_s), JSONValue(2));
}

TEST(JSONValue, RefusesMalformedTexts)
{
    // The rows cover broken structure, bad numbers, cut-off literals, bad strings and bad UTF-8.
    // Among the last, E0 80 80 is a longer form than its character needs, and ED A0 80 encodes a
    // surrogate. 1e400 is well formed but too large for a double, so it is refused instead of
    // becoming infinity.
    const char *cases[] = {
        "",
        "{",
        "[1,]",
        "{\"a\" 1}",
        "{\"a\":1,}",
        "01",
        "1.",
        "-",
        "1e",
        "tru",
        "nul",
        "\"abc",
        "\"a\x01\"",
        "\"\\x\"",
        "\"\\u12\"",
        "[1] 2",
        "\"\xff\"",
        "\"\xc3\"",
        "\"\xe0\x80\x80\"",
        "\"\xed\xa0\x80\"",
        "NaN",
        "Infinity",
        "1e400",
        "{1:2}",
        "'a'",
    };
    for (const char *text : cases) {
        SCOPED_TRACE(text);
        EXPECT_THROW(parse(text), JSONSyntaxError);
    }
}

// Strings are read a block at a time: every tricky piece at every offset from the text's start
// and end, so that it straddles block boundaries and ends a text exactly at one.
TEST(JSONValue, DecodesTrickyStringsAtEveryBlockOffset)
{
    // The raw bytes as they stand between the quotes, and the text they must decode to.
    struct Case
    {
        QByteArray raw;
        QString text;
    };
    // A surrogate without its partner is accepted when written as an escape and is kept as it is.
    // The same code point as UTF-8 bytes is among the refused pieces further down.
    const Case valid[] = {
        {"\xc3\xa9", u"\u00e9"_s},
        {"\\n", u"\n"_s},
        {"\\\"\\\\\\/", u"\"\\/"_s},
        {"\\u00e9", u"\u00e9"_s},
        {"\\ud800", QString(QChar(0xD800))},
        {"\\udc00x", QString(QChar(0xDC00)) + u"x"_s},
        {"\\ud83d\\ude00", u"\U0001F600"_s},
        {"\xf0\x9f\x98\x80", u"\U0001F600"_s},
        {"\xef\xbf\xbd", u"\uFFFD"_s},
        {"\xc2\xab \xe2\x82\xac \xc2\xbb", u"\u00ab \u20ac \u00bb"_s},
        {"\x7f", u"\u007f"_s},
    };
    for (const Case &c : valid) {
        // Leading runs of 0 to 34 move the piece one byte at a time. Tails of 15, 16 and 17 put
        // the closing quote just before, on and just after a step of 16 bytes.
        for (int before = 0; before <= 34; ++before) {
            for (int after : {0, 1, 7, 15, 16, 17}) {
                const QByteArray pad(before, 'a');
                const QByteArray tail(after, 'z');
                const QByteArray json = "\"" + pad + c.raw + tail + "\"";
                SCOPED_TRACE(json.toStdString());
                EXPECT_EQ(JSONValue::parse(json).toString(),
                          QString(QString::fromLatin1(pad) + c.text + QString::fromLatin1(tail)));
                // Same as an object key, and followed by more text.
                const JSONValue object =
                    JSONValue::parse(QByteArray("{" + json + ":[" + json + "]}"));
                // Fatal, because the next line would otherwise read the first member of an empty
                // or missing object.
                ASSERT_TRUE(object.object() && object.object()->size() == 1);
                EXPECT_EQ(object.object()->begin()->first, JSONValue::parse(json).toString());
            }
        }
    }

    // Refused at the offending byte, whatever comes before it (plain, accented or escaped).
    const QByteArray invalid[] = {
        "\xff",
        "\xc3",
        "\xc3z",
        "\xc0\xaf",
        "\xe0\x80\x80",
        "\xed\xa0\x80",
        "\xf4\x90\x80\x80",
        "\xf0\x9f\x98",
        "\x80",
        "\x01",
        "\x1f",
        "\\x",
        "\\u12zz",
    };
    // The lead puts an accented character or an escape in front of the bad piece, so the error
    // must also be placed correctly once the string has left the plain path.
    for (const QByteArray &bad : invalid) {
        for (const QByteArray &lead : {QByteArray(), QByteArray("\xc3\xa9"), QByteArray("\\n")}) {
            for (int before = 0; before <= 34; ++before) {
                const QByteArray prefix = "\"" + QByteArray(before, 'a') + lead;
                // The filler after the bad piece keeps it away from the end of the text, so the
                // error comes from the piece and not from running out of input.
                const QByteArray json = prefix + bad + "bbbbbbbbbbbbbbbbbbbb\"";
                SCOPED_TRACE(json.toStdString());
                try {
                    JSONValue::parse(json);
                    // Reached only if the parse returned. It marks the test as failed and lets the
                    // remaining combinations run.
                    ADD_FAILURE() << "accepted";
                } catch (const JSONSyntaxError &error) {
                    const bool escape = bad.startsWith('\\');
                    // An unknown escape is reported at its letter, a short \u at its digits.
                    const qsizetype expected =
                        prefix.size() + (escape ? (bad == "\\x" ? 1 : 2) : 0);
                    EXPECT_EQ(error.offset(), expected);
                }
            }
        }
    }
    // Unterminated, also right at a block boundary.
    for (int length = 0; length <= 34; ++length) {
        // Three ways to run out of text: in a plain string, after an escape, and after a last
        // backslash that has nothing to escape.
        EXPECT_THROW(JSONValue::parse(QByteArray("\"" + QByteArray(length, 'a'))), JSONSyntaxError);
        EXPECT_THROW(JSONValue::parse(QByteArray("\"\\n" + QByteArray(length, 'a'))),
                     JSONSyntaxError);
        EXPECT_THROW(JSONValue::parse(QByteArray("\"\xc3\xa9" + QByteArray(length, 'a') + "\\")),
                     JSONSyntaxError);
    }
}

TEST(JSONValue, RefusesNestingBeyondTheLimitWithoutCrashing)
{
    // 0x5b and 0x5d are the square brackets. 500 levels must pass; 100,000 must end in a syntax
    // error and not in an exhausted stack.
    EXPECT_NO_THROW(JSONValue::parse(QByteArray(QByteArray(500, 0x5b) + QByteArray(500, 0x5d))));
    EXPECT_THROW(JSONValue::parse(QByteArray(QByteArray(100000, 0x5b) + QByteArray(100000, 0x5d))),
                 JSONSyntaxError);
    // Every level gets members after its deeper ones, which the parser holds while going down.
    QByteArray nested = "0";
    // Each round wraps the text in an object and an array, so 250 rounds make 500 levels, the
    // depth accepted above. The first gives [{"a":0,"b":0},0].
    for (int level = 0; level < 250; ++level)
        nested = "[{\"a\":" + nested + ",\"b\":" + QByteArray::number(level) + "}," +
                 QByteArray::number(level) + "]";
    // Text can be compared with text because the input is already in the writer's form: no spaces,
    // and "a" before "b".
    EXPECT_EQ(JSONValue::parse(nested).toJson({.pretty = false}), nested);
}

TEST(JSONValue, WritesSortedPrettyTextWithUnescapedSlashesAndUtf8)
{
    // The input is out of order and uses an escape and 10.0, so that sorting, plain UTF-8 and the
    // shortest number form all show in the output.
    const JSONValue value =
        parse(R"({"b":[1,2.5,true,null],"a":"Lire / Regarder \u00e9","c":{},"d":[],"e":10.0})");
    // Empty containers stay on one line even in the pretty form, and the text ends without a line
    // break.
    EXPECT_EQ(QString::fromUtf8(value.toJson()), u"{\n"
                                                 "  \"a\": \"Lire / Regarder \u00e9\",\n"
                                                 "  \"b\": [\n"
                                                 "    1,\n"
                                                 "    2.5,\n"
                                                 "    true,\n"
                                                 "    null\n"
                                                 "  ],\n"
                                                 "  \"c\": {},\n"
                                                 "  \"d\": [],\n"
                                                 "  \"e\": 10\n"
                                                 "}"_s);
    EXPECT_EQ(value.toJson({.pretty = false}),
              QByteArray(R"({"a":"Lire / Regarder )") + "\xc3\xa9" +
                  R"(","b":[1,2.5,true,null],"c":{},"d":[],"e":10})");
}

TEST(JSONValue, WritesControlCharactersAndLoneSurrogatesAsEscapes)
{
    // The lone surrogate has no valid UTF-8 form, so an escape is the only way to write it and
    // still read the same text back. The tab uses its short escape and U+0001 the long one.
    const QString text = u"a\u0001\t\"\\"_s + QChar(0xD800);
    EXPECT_EQ(JSONValue(text).toJson(), QByteArray(R"("a\u0001\t\"\\\ud800")"));
    EXPECT_EQ(JSONValue::parse(JSONValue(text).toJson()).toString(), text);
}

TEST(JSONValue, NumbersRoundTrip)
{
    // The list holds numbers that are easily damaged: fractions without an exact binary form, an
    // integer literal just past 2^53, which is rounded when compiled, and 5e-324, the smallest
    // positive double. The comparison is exact, so the writer must give enough digits.
    for (double d : {0.1, 1e-7, 123456789.125, -42.0, 1e21, 9007199254740993.0, 5e-324}) {
        SCOPED_TRACE(d);
        EXPECT_EQ(JSONValue::parse(JSONValue(d).toJson()).number(), d);
    }
    // Large numbers take the exponent form with an explicit plus sign.
    EXPECT_EQ(JSONValue(1e21).toJson(), QByteArray("1e+21"));
}

TEST(JSONValue, NonFiniteNumberFailsTheWrite)
{
    // JSON has no form for NaN or infinity. The write throws instead of putting something else in
    // their place, also when the number sits inside an object.
    JSONObject object{{u"d"_s, std::numeric_limits<double>::quiet_NaN()}};
    EXPECT_THROW(JSONValue(object).toJson(), JSONWriteError);
    EXPECT_THROW(JSONValue(INFINITY).toJson(), JSONWriteError);
}

TEST(JSONValue, CopiesAreIndependent)
{
    JSONValue original = parse(R"({"list":[1,2],"name":"a"})");
    JSONValue copy = original;
    // A change on the top level first, then one in the nested list: each container on the way must
    // be separated from the original before it is edited.
    copy.mutableObject()->insert(u"name"_s, u"b"_s);
    (*copy.mutableObject())[u"list"_s].mutableArray()->append(3);
    EXPECT_EQ(original, parse(R"({"list":[1,2],"name":"a"})"));
    EXPECT_EQ(copy, parse(R"({"list":[1,2,3],"name":"b"})"));
}

// A value is three words and tells a text from the rest by its first word, which for a text is
// the text's data header: every kind must come through copies, moves and assignments whole,
// also a text with no header (empty, or a literal's), and a value given a part of itself.
TEST(JSONValue, EveryKindSurvivesCopiesMovesAndAssignmentsFromItsOwnTree)
{
    const QString text = QString(u"été"_s).repeated(2);
    // Repeating the literal makes a text with memory of its own; the literal alone has no header,
    // and the check below would then compare null with null.
    ASSERT_NE(text.data_ptr().d, nullptr);
    const void *first = nullptr;
    // Copies the first word of the QString object itself. The way a value is stored rests on that
    // word being the header pointer, so this check fails if a Qt release lays QString out
    // differently.
    std::memcpy(&first, static_cast<const void *>(&text), sizeof first);
    ASSERT_EQ(first, text.data_ptr().d);

    // The entries of this list and of the list of types below belong together by position. A new
    // kind needs a line in both, at the same place.
    const QList<JSONValue> kinds{JSONValue(),
                                 JSONValue(true),
                                 JSONValue(false),
                                 JSONValue(2.5),
                                 JSONValue(text),
                                 JSONValue(QString()),
                                 JSONValue(u""_s),
                                 JSONValue(u"lit"_s),
                                 JSONValue(JSONArray{1, u"a"_s}),
                                 parse(R"({"a":{"b":[1,"c"]}})")};
    const JSONValue::Type types[] = {JSONValue::Type::Null,   JSONValue::Type::Bool,
                                     JSONValue::Type::Bool,   JSONValue::Type::Number,
                                     JSONValue::Type::String, JSONValue::Type::String,
                                     JSONValue::Type::String, JSONValue::Type::String,
                                     JSONValue::Type::Array,  JSONValue::Type::Object};
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(i);
        const JSONValue &kind = kinds.at(i);
        EXPECT_EQ(kind.type(), types[i]);
        JSONValue copy = kind;
        EXPECT_EQ(copy, kind);
        // From here only the moved value is read; what the source holds after a move is not
        // checked.
        JSONValue moved = std::move(copy);
        EXPECT_EQ(moved, kind);
        EXPECT_EQ(moved.type(), types[i]);
        // Assigns each kind over each kind, itself included, first by copy and then by move. The
        // target must let go of what it held whatever that was.
        for (const JSONValue &other : kinds) {
            JSONValue assigned = other;
            assigned = kind;
            EXPECT_EQ(assigned, kind);
            assigned = other;
            assigned = JSONValue(kind);
            EXPECT_EQ(assigned, kind);
        }
    }
    EXPECT_EQ(*kinds.at(4).string(), text);
    EXPECT_EQ(kinds.at(3).number(), 2.5);
    EXPECT_EQ(kinds.at(2).boolean(), false);

    // Each step assigns to the tree a part of itself. The source lives inside the target, so it
    // must be taken before the old content is released. The tree shrinks from {"a":{"b":[1,"c"]}}
    // to {"b":[1,"c"]}, then to [1,"c"] and at last to "c".
    JSONValue tree = parse(R"({"a":{"b":[1,"c"]}})");
    tree = *tree.object()->find(u"a"_s);
    EXPECT_EQ(tree, parse(R"({"b":[1,"c"]})"));
    tree = std::move((*tree.mutableObject())[u"b"_s]);
    EXPECT_EQ(tree, parse(R"([1,"c"])"));
    tree = tree.array()->at(1);
    EXPECT_EQ(tree, JSONValue(u"c"_s));
}

TEST(JSONValue, EditsOfCopiesFollowAPlainModelAndLeaveEarlierCopiesAlone)
{
    // Random edits against std::vector and std::map, with copies kept along the way that must
    // still read as they did when taken.
    for (quint64 seed = 1; seed <= 50; ++seed) {
        SCOPED_TRACE(seed);
        quint64 state = seed;
        // A small generator with a fixed seed, so a failing seed fails the same way again. The low
        // bits of such a generator repeat quickly, so the upper 31 are used. n must not be 0.
        const auto below = [&](uint n) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            return uint(state >> 33) % n;
        };
        JSONArray array;
        std::vector<double> arrayModel;
        JSONObject object;
        std::map<QString, double> objectModel;
        std::vector<std::pair<JSONArray, std::vector<double>>> arrays;
        std::vector<std::pair<JSONObject, std::map<QString, double>>> objects;
        for (int step = 0; step < 300; ++step) {
            // The step number is the value written, so a wrong element in a later comparison tells
            // which edit it came from.
            const double number = step;
            const qsizetype n = array.size();
            // Only 20 keys are in play, so over 300 steps inserts often replace a member and
            // removals often find one.
            const QString key = QString::number(below(20));
            // Nine choices of like chance: five edit the array, two edit the object, and the last
            // two keep a copy of one of them.
            switch (below(9)) {
            case 0:
                array.append(number);
                arrayModel.push_back(number);
                break;
            case 1: {
                // The range is n + 1, so that inserting at the very end is also tried.
                const qsizetype at = below(uint(n + 1));
                array.insert(at, number);
                arrayModel.insert(arrayModel.begin() + at, number);
                break;
            }
            case 2:
                // An empty array has no element to remove, and below(0) would divide by zero.
                if (n > 0) {
                    const qsizetype at = below(uint(n));
                    array.removeAt(at);
                    arrayModel.erase(arrayModel.begin() + at);
                }
                break;
            case 3:
                if (n > 0) {
                    const qsizetype at = below(uint(n));
                    array.mutableAt(at) = number;
                    arrayModel[size_t(at)] = number;
                }
                break;
            case 4:
                // Has no counterpart in the model: reserving room must not change what the array
                // holds.
                array.reserve(n + below(10));
                break;
            case 5:
                object.insert(key, number);
                objectModel[key] = number;
                break;
            case 6:
                EXPECT_EQ(object.remove(key), objectModel.erase(key) == 1);
                break;
            case 7:
                // The copy may share its storage with the live array, so edits in later steps have
                // to detach from it first.
                arrays.emplace_back(array, arrayModel);
                break;
            default:
                objects.emplace_back(object, objectModel);
            }
        }
        // The final state joins the earlier copies and goes through the same checks.
        arrays.emplace_back(array, arrayModel);
        objects.emplace_back(object, objectModel);
        // The comparison waits until all edits are done, so an edit that reached into an earlier
        // copy shows up here.
        for (const auto &[copy, model] : arrays) {
            ASSERT_EQ(copy.size(), qsizetype(model.size()));
            for (size_t i = 0; i < model.size(); ++i)
                EXPECT_EQ(copy.at(qsizetype(i)), JSONValue(model[i]));
        }
        for (const auto &[copy, model] : objects) {
            // With equal sizes and each key of the model found, the object cannot hold a key too
            // many.
            ASSERT_EQ(copy.size(), qsizetype(model.size()));
            for (const auto &[key, number] : model)
                EXPECT_EQ(copy.value(key), JSONValue(number));
        }
    }
}

TEST(JSONValue, EqualSmallObjectsOfAParseShareOneCopyAndOnlyExactlyEqualOnes)
{
    // Pairs that a looser comparison would take for equal: canonically equal texts, 0 and -0,
    // true and 1.
    const JSONArray list = *JSONValue::parse(R"([
        {"level":null,"status":"undecided"}, {"level":null,"status":"undecided"},
        {"t":"\u00e9"}, {"t":"e\u0301"},
        {"n":0}, {"n":-0.0},
        {"b":true}, {"b":1}
    ])")
                                .array();
    // Sharing is asked for directly, since equal content alone would not prove it.
    EXPECT_TRUE(list[0].object()->isSharedWith(*list[1].object()));
    // The two spellings are equal as values, so the check looks at the exact characters: had the
    // objects been merged, one would read back in the other's form.
    EXPECT_EQ(*list[2].object()->value(u"t"_s).string(), u"\u00e9"_s);
    EXPECT_EQ(*list[3].object()->value(u"t"_s).string(), u"e\u0301"_s);
    // 0 and -0 compare equal, so only the sign bit can show that each was kept.
    EXPECT_FALSE(std::signbit(*list[4].object()->value(u"n"_s).number()));
    EXPECT_TRUE(std::signbit(*list[5].object()->value(u"n"_s).number()));
    EXPECT_TRUE(list[6].object()->value(u"b"_s).isBool());
    EXPECT_TRUE(list[7].object()->value(u"b"_s).isNumber());

    // The shared object is edited through a copy of the first element; its twin in the list must
    // still hold null.
    JSONValue first = list[0];
    first.mutableObject()->insert(u"level"_s, 2);
    EXPECT_EQ(list[1].object()->value(u"level"_s), JSONValue());
}

// Keys are shared across documents through a pool that fills up and then stops taking more:
// every key must read back exactly on both sides of that, whatever earlier tests put there,
// and a key changed through one document must leave the others alone.
TEST(JSONValue, KeysReadExactlyAcrossDocumentsBeforeAndAfterThePoolFills)
{
    JSONValue a = parse(R"({"title":"a"})"), b = parse(R"({"title":"b"})");
    // Compares addresses and not texts: the key of both documents must be the same characters in
    // memory.
    EXPECT_EQ(a.object()->begin()->first.constData(), b.object()->begin()->first.constData());
    QString renamed = a.object()->begin()->first;
    // Writing to the copied key makes QString detach first, so the pooled text does not change
    // under the other document.
    renamed[0] = u'T';
    EXPECT_EQ(renamed, u"Title"_s);
    EXPECT_EQ(b.object()->begin()->first, u"title"_s);
    EXPECT_EQ(b.object()->value(u"title"_s), JSONValue(u"b"_s));

    // The name is padded and then cut to 1 + i % 26 characters: 3 gives "k3-x", 25 gives 26
    // characters, and 26 starts again with "k".
    const auto key = [](int i) {
        // Lengths 1 to 26, around the longest interned key (24).
        return QString(u"k%1-"_s.arg(i) + QString(26, u'x')).left(1 + i % 26);
    };
    QByteArray text = "{";
    std::map<QString, int> expected;
    for (int i = 0; i < 5000; ++i) {
        const QString k = key(i);
        // Short lengths repeat, such as "k" for 0 and for 26. The first is kept and the text gets
        // no repeated key, so one value is expected for each.
        if (expected.count(k))
            continue;
        expected[k] = i;
        text += (text.size() > 1 ? ",\"" : "\"") + k.toLatin1() + "\":" + QByteArray::number(i);
    }
    text += "}";
    // The second round reads the same text with the pool as the first one left it, so keys found
    // in the pool and keys refused by it are both read again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const JSONObject object = JSONValue::parse(text).toObject();
        ASSERT_EQ(object.size(), qsizetype(expected.size()));
        // Object and map are walked side by side, which works because both run in key order. The
        // check of the size above keeps the map's iterator from passing its end.
        auto it = expected.begin();
        for (const auto &[k, v] : object) {
            EXPECT_EQ(k, it->first);
            EXPECT_EQ(k.size(), it->first.size());
            EXPECT_EQ(v, JSONValue(it->second));
            ++it;
        }
    }
}

// Short texts among the values repeat across the scenarios of an account: read apart, they
// share one copy, yet each reads back exactly and changes alone, also once the pool is full.
TEST(JSONValue, ShortTextsShareOneCopyAcrossDocumentsAndReadBackExactly)
{
    const JSONValue a = parse(R"({"mode":"subgroups","long":"a text longer than the pool takes"})");
    const JSONValue b =
        parse(R"({"other":"subgroups","long":"a text longer than the pool takes"})");
    const QString *mode = a.object()->find(u"mode"_s)->string();
    // The same word stands under different keys in two documents, and its characters must still be
    // one copy.
    EXPECT_EQ(mode->constData(), b.object()->find(u"other"_s)->string()->constData());
    // At 33 characters this text is over the limit of 24, so each document holds its own.
    EXPECT_NE(a.object()->find(u"long"_s)->string()->constData(),
              b.object()->find(u"long"_s)->string()->constData());
    // Copying and changing the text must detach it from the pool, or the other document would read
    // "Subgroups".
    QString changed = *mode;
    changed[0] = u'S';
    EXPECT_EQ(changed, u"Subgroups"_s);
    EXPECT_EQ(*b.object()->find(u"other"_s)->string(), u"subgroups"_s);

    QByteArray text = "[";
    QStringList expected;
    // Texts may repeat here, unlike the keys of the test above, because an array keeps each of
    // them at its place.
    for (int i = 0; i < 6000; ++i) {
        // Lengths 1 to 26, around the longest shared text (24).
        expected.append(QString(u"v%1-"_s.arg(i) + QString(26, u'x')).left(1 + i % 26));
        text += (i > 0 ? ",\"" : "\"") + expected.last().toLatin1() + '"';
    }
    text += "]";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const JSONArray values = JSONValue::parse(text).toArray();
        ASSERT_EQ(values.size(), expected.size());
        for (qsizetype i = 0; i < values.size(); ++i)
            EXPECT_EQ(*values.at(i).string(), expected.at(i));
    }
}

// A parsed text holds its characters and next to no room beyond them, whatever its bytes: held
// by thousands of records, a unit of room per byte of UTF-8 or per escape adds up.
TEST(JSONValue, ParsedTextsHoldNoRoomBeyondTheirCharacters)
{
    const QString accented = u"Séance « débat » : élève, hypothèse, synthèse, énergie, été"_s;
    // The rows are texts where the count of bytes and the count of characters differ: two and
    // three bytes for one unit, four bytes for two units, and escapes that shrink when decoded.
    const struct
    {
        const char *name;
        QString text;
    } cases[] = {
        {"accented", accented.repeated(8)},
        {"beyond U+FFFF", u"😀 é 📚"_s.repeated(20)},
        {"escaped", QString(accented + uR"(\n\t\"\u00e9)"_s).repeated(8)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The text is set between the quotes as it stands, so the backslashes of the last row are
        // real escapes for the parser.
        const QByteArray json = '"' + c.text.toUtf8() + '"';
        const QString read = JSONValue::parse(json).toString();
        // The escaped row does not equal its source once decoded, so all rows are compared with a
        // second trip through the writer.
        EXPECT_EQ(read, JSONValue::parse(JSONValue(read).toJson()).toString());
        // Allows the few spare units an allocation may round up to, but not room that grows with
        // the length.
        EXPECT_LT(read.capacity() - read.size(), 8);
    }
    // The loop compares the parser with itself, so one text is also held against its source.
    EXPECT_EQ(JSONValue::parse(QByteArray('"' + accented.toUtf8() + '"')).toString(), accented);
}

TEST(JSONRecord, SubscriptReadsStringsOnly)
{
    // A member that is no string reads as an empty text, just like an absent one: the subscript
    // neither converts 10 to "10" nor tells the two cases apart.
    JSONRecord record{JSONObject{{u"title"_s, u"Intro"_s}, {u"duration"_s, 10}, {u"flag"_s, true}}};
    EXPECT_EQ(record[u"title"_s], u"Intro"_s);
    EXPECT_EQ(record[u"duration"_s], QString());
    EXPECT_EQ(record[u"flag"_s], QString());
    EXPECT_EQ(record[u"absent"_s], QString());
}

TEST(JSONValue, CanonicalEqualityLooksAtTheDifferingStretchOnly)
{
    // The pairs share a start, an end or both, so the result hangs on where the comparison begins.
    // In "café" with a second accent, for example, the difference starts at a letter whose marks
    // follow it. The row with a trailing space covers a text that is the start of the other.
    const struct
    {
        QString a;
        QString b;
        bool equal;
    } cases[] = {
        {u"l’été « chaud »"_s, u"l’e\u0301te\u0301 « chaud »"_s, true},
        {u"l’été"_s, u"l’ete"_s, false},
        {u"café\u0301"_s, u"cafe\u0301\u0301"_s, true},
        {u"e\u0301"_s, u"\u00e9"_s, true},
        {u"a\u0323\u0307b"_s, u"a\u0307\u0323b"_s, true}, // combining marks in canonical order
        {u"x\u0301y"_s, u"x\u0301z"_s, false},
        {u"« »"_s, u"« » "_s, false},
        {u"\uAC00"_s, u"\u1100\u1161"_s, true}, // Hangul syllable and its jamo
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.a.toStdString() + " / " + c.b.toStdString());
        EXPECT_EQ(canonicallyEqual(c.a, c.b), c.equal);
        // The other way round must agree, since the two sides may differ in length and form.
        EXPECT_EQ(canonicallyEqual(c.b, c.a), c.equal);
    }
}

namespace {

// Random trees whose strings mix every case the writer treats apart: escapes, control
// characters, two- to four-byte UTF-8, lone surrogates, and plain runs crossing block bounds.
class RandomTree
{
public:
    // The multiplication spreads out neighbouring seeds, so that 1, 2 and 3 do not start from
    // nearly the same state.
    explicit RandomTree(quint64 seed)
        : m_state(seed * 0x9E3779B97F4A7C15ULL + 1)
    {
    }

    // Below depth 3 only the first five cases are drawn, which hold no children. At most four
    // containers can thus be nested, and the recursion ends.
    JSONValue value(int depth)
    {
        switch (below(depth > 3 ? 5 : 7)) {
        case 0:
            return JSONValue();
        case 1:
            return JSONValue(below(2) == 0);
        case 2:
            // Half of the numbers are whole, from -1000 to 999; the others are sevenths, most of
            // which need many digits.
            return JSONValue(below(2) ? double(int(below(2000)) - 1000) : below(100000) / 7.0);
        case 3:
        case 4:
            return JSONValue(text());
        case 5: {
            JSONArray array;
            // Up to four elements; a draw of 0 gives the empty array, which the pretty form writes
            // in its own way. The same goes for objects.
            for (uint n = below(5); n > 0; --n)
                array.append(value(depth + 1));
            return array;
        }
        default: {
            JSONObject object;
            for (uint n = below(5); n > 0; --n)
                object.insert(text(), value(depth + 1));
            return object;
        }
        }
    }

private:
    // The same generator as in the test of random edits, with its state kept in the object, so the
    // order of the calls decides the tree.
    uint below(uint n)
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return uint(m_state >> 33) % n;
    }

    QString text()
    {
        // Holds values at the edges of the UTF-8 lengths, such as 0x7FF and 0x800. The halves of a
        // surrogate pair are separate pieces, so chance yields both lone halves and whole pairs.
        static const char16_t pieces[] = {u'a',  u'Z',  u' ',   u'/',   u'"',   u'\\',
                                          u'\n', u'\t', 0x01,   0x1F,   0x7F,   0xE9,
                                          0x7FF, 0x800, 0x2019, 0xFFFF, 0xD83D, 0xDE00};
        QString out;
        for (uint n = below(40); n > 0; --n) {
            // About one piece in three is a plain run of up to 19 letters, which shifts what
            // follows to another place in a block.
            if (below(3) == 0)
                out += QString(int(below(20)), u'x');
            else
                out += QChar(pieces[below(std::size(pieces))]);
        }
        return out;
    }

    quint64 m_state;
};

} // namespace

TEST(JSONValue, CountedSizeMatchesTheWrittenTextAndTheTextReadsBack)
{
    for (quint64 seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        const JSONValue tree = RandomTree(seed).value(0);
        for (const bool pretty : {true, false}) {
            const QByteArray written = tree.toJson({.pretty = pretty});
            // The counting must foresee each escape, indent and digit the writer produces, so the
            // two have to be changed together.
            EXPECT_EQ(tree.jsonSize({.pretty = pretty}), written.size());
            // A bound the text reaches stops nothing; one it passes is reported as passed.
            EXPECT_EQ(tree.jsonSize({.pretty = pretty}, written.size()), written.size());
            // Past the bound the count may stop early, so only "more than the bound" is promised
            // and not the full size.
            EXPECT_GT(tree.jsonSize({.pretty = pretty}, written.size() / 2), written.size() / 2);
            // Counted one level down, it is what the value adds to a list holding it: the
            // list's brackets and, pretty, two line breaks and an indent.
            const qsizetype inList = JSONValue(JSONArray{tree}).toJson({.pretty = pretty}).size();
            // The compact list adds 2 bytes for its brackets. The pretty one adds two brackets,
            // two line breaks and two spaces, which makes 6. The last argument is the level, which
            // deepens the indents within the value.
            EXPECT_EQ(tree.jsonSize({.pretty = pretty}, inList, 1) + (pretty ? 6 : 2), inList);
            EXPECT_EQ(JSONValue::parse(written), tree);
            // The parser counts the same size on the way, from either form of the text.
            qsizetype counted = -2;
            // The count starts at -2, which is neither a size nor the -1 for an unknown one, so a
            // parser that left it untouched would be noticed.
            EXPECT_EQ(JSONValue::parse(written, &counted), tree);
            // The size reported is that of the pretty form, even when the compact text was parsed.
            EXPECT_EQ(counted, tree.toJson().size());
        }
    }
}

TEST(JSONValue, CountsLongAccentedTexts)
{
    // Long enough for the counters of the block loop to be summed several times over.
    const QString text = QString(u"élève → 𝄞 \"x\"\n"_s).repeated(100'000);
    // Mixes characters of one to four bytes with quotes and line breaks, which grow by a backslash
    // each.
    EXPECT_EQ(JSONValue(text).jsonSize(), JSONValue(text).toJson().size());
    // Nothing in this text needs an escape, so the size can be worked out without the writer: 16
    // bytes for each repeat make 800,000, and the quotes add 2.
    const QString plain = QString(u"été à la mer "_s).repeated(50'000);
    EXPECT_EQ(JSONValue(plain).jsonSize(), plain.toUtf8().size() + 2);
}

TEST(JSONValue, ParsedSizeIsThatOfTheTreeNotOfTheText)
{
    // Each text differs in length from what would be written: 1.50 becomes 1.5, 1e2 becomes 100,
    // \/ becomes a bare slash, and the spaces and the byte-order mark go. The parser must count
    // the result and not what it reads.
    const char *const texts[] = {
        R"({"b" : [ 1.50, -0.0, 1e2, true, false, null ], "a": "\u00e9\/\n", "c": {}})",
        R"(["\ud800x", "\"", {"k": []}, 10.0])",
        "\xEF\xBB\xBF  \"caf\xC3\xA9\" ",
        "12",
    };
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        qsizetype counted = -2;
        const JSONValue value = JSONValue::parse(QByteArrayView(text), &counted);
        EXPECT_EQ(counted, value.toJson().size());
    }
    // Where the tree holds fewer or other keys than the text, the parser cannot tell.
    for (const char *text : {R"({"a": 1, "a": 2})", "{\"e\u0301\": 1}"}) {
        SCOPED_TRACE(text);
        qsizetype counted = -2;
        JSONValue::parse(QByteArrayView(text), &counted);
        // -1 stands for a size that is not known. The parse itself succeeds, so jsonSize on the
        // tree can still give the number.
        EXPECT_EQ(counted, -1);
    }
}

TEST(JSONValue, CountingFailsOnNonFiniteNumbersLikeTheWrite)
{
    // The infinity sits inside an object in second place, so the count has to go down into the
    // tree to meet it.
    const JSONValue value(JSONArray{1, JSONObject{{u"d"_s, INFINITY}}});
    // Throws the same error as the write, so a size is not promised for a value that could not be
    // written.
    EXPECT_THROW(value.jsonSize(), JSONWriteError);
    EXPECT_THROW(value.jsonSize({.pretty = false}), JSONWriteError);
}
