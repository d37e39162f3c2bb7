#pragma once

#include "model/SharedList.h"
#include "model/UserError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace lumetra {

class JSONValue;

// Text equality under canonical equivalence (precomposed é equals e + combining acute).
bool canonicallyEqual(QStringView a, QStringView b);
// The canonical (NFC) form used for object keys; returns the text itself when already canonical.
QString canonicalKey(const QString &text);

// At least the number of values a JSON text holds (keys counted with their values), counted
// without parsing it: a bound on what parsing would build, checked before the work.
qsizetype jsonValueCount(QByteArrayView json);

// A syntax error of a JSON text; its message names the byte offset.
class JSONSyntaxError : public UserError
{
public:
    JSONSyntaxError(const QString &message, qsizetype offset);
    qsizetype offset() const { return m_offset; }

private:
    qsizetype m_offset = 0;
};

// A value that JSON cannot hold (a non-finite number).
class JSONWriteError : public UserError
{
public:
    using UserError::UserError;
};

// String-keyed map of JSON values. Keys are unique, kept canonical and sorted, so writers
// get the sorted order for free. Copies share storage until one of them changes.
class JSONObject
{
public:
    using Member = std::pair<QString, JSONValue>;
    using const_iterator = const Member *;

    JSONObject();
    JSONObject(std::initializer_list<Member> members);
    // Members may be in any order; a repeated key keeps its last value.
    static JSONObject fromMembers(std::vector<Member> members);
    // The same, for callers that already hold canonical keys (the parser's plain ASCII keys).
    static JSONObject fromMembers(std::vector<Member> members, bool keysCanonical);
    // The same, moving the members out of `members`, which keeps its capacity for reuse.
    static JSONObject takeMembers(std::vector<Member> &members, bool keysCanonical);

    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }
    bool contains(const QString &key) const;
    const JSONValue *find(const QString &key) const;
    // The member's value, or null when absent.
    JSONValue value(const QString &key) const;
    QStringList keys() const;

    void insert(const QString &key, JSONValue value);
    bool remove(const QString &key);
    std::optional<JSONValue> take(const QString &key);
    // Inserts null when absent.
    JSONValue &operator[](const QString &key);

    const_iterator begin() const;
    const_iterator end() const;

    bool operator==(const JSONObject &other) const;
    // True when both share the same storage (a cheap "certainly equal").
    bool isSharedWith(const JSONObject &other) const;

private:
    SharedList<Member> m_d;
};

// Ordered list of JSON values, shared until changed.
class JSONArray
{
public:
    using const_iterator = const JSONValue *;

    JSONArray();
    JSONArray(std::initializer_list<JSONValue> values);
    explicit JSONArray(std::vector<JSONValue> values);
    // The values moved out of `values`, which keeps its capacity for reuse.
    static JSONArray takeValues(std::vector<JSONValue> &values);

    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }
    const JSONValue &at(qsizetype index) const;
    const JSONValue &operator[](qsizetype index) const { return at(index); }
    JSONValue &mutableAt(qsizetype index);
    void append(JSONValue value);
    void insert(qsizetype index, JSONValue value);
    void removeAt(qsizetype index);
    void reserve(qsizetype size);

    const_iterator begin() const;
    const_iterator end() const;

    bool operator==(const JSONArray &other) const;
    bool isSharedWith(const JSONArray &other) const;

private:
    SharedList<JSONValue> m_d;
};

struct JSONWriteOptions
{
    bool pretty = true;
};

// One JSON value: object, array, string, number (always a double), bool or null.
// Three words, no more: a scenario is mostly values inside objects and lists, so that every
// word of a value is a large part of what a held scenario costs. A text is held as itself;
// any other value begins with the address of `otherValue`, which no text's first word (its
// data header, or none) can be, and carries its kind in the last word.
class JSONValue
{
public:
    enum class Type : quint8 { Object, Array, String, Number, Bool, Null };

    JSONValue() noexcept { setOther(Type::Null); }
    JSONValue(std::nullptr_t) noexcept
        : JSONValue()
    {
    }
    JSONValue(JSONObject object) noexcept
    {
        setOther(Type::Object);
        new (&m_other.object) JSONObject(std::move(object));
    }
    JSONValue(JSONArray array) noexcept
    {
        setOther(Type::Array);
        new (&m_other.array) JSONArray(std::move(array));
    }
    JSONValue(QString text) noexcept { new (&m_text) QString(std::move(text)); }
    JSONValue(const char16_t *text)
        : JSONValue(QString::fromUtf16(text))
    {
    }
    JSONValue(double number) noexcept
    {
        setOther(Type::Number);
        m_other.number = number;
    }
    JSONValue(int number) noexcept
        : JSONValue(double(number))
    {
    }
    JSONValue(qint64 number) noexcept
        : JSONValue(double(number))
    {
    }
    JSONValue(bool flag) noexcept
    {
        setOther(Type::Bool);
        m_other.flag = flag;
    }
    JSONValue(const JSONValue &other);
    JSONValue(JSONValue &&other) noexcept;
    JSONValue &operator=(const JSONValue &other);
    JSONValue &operator=(JSONValue &&other) noexcept;
    ~JSONValue();

    Type type() const { return isText() ? Type::String : m_other.type; }
    bool isObject() const { return is(Type::Object); }
    bool isArray() const { return is(Type::Array); }
    bool isString() const { return isText(); }
    bool isNumber() const { return is(Type::Number); }
    bool isBool() const { return is(Type::Bool); }
    bool isNull() const { return is(Type::Null); }

    // Typed views: a pointer to the payload, or nullptr for another case.
    const JSONObject *object() const { return isObject() ? &m_other.object : nullptr; }
    const JSONArray *array() const { return isArray() ? &m_other.array : nullptr; }
    const QString *string() const { return isText() ? &m_text : nullptr; }
    std::optional<double> number() const;
    std::optional<bool> boolean() const;
    JSONObject *mutableObject() { return isObject() ? &m_other.object : nullptr; }
    JSONArray *mutableArray() { return isArray() ? &m_other.array : nullptr; }

    // Payload or an empty default for another case.
    JSONObject toObject() const;
    JSONArray toArray() const;
    QString toString() const;

    bool operator==(const JSONValue &other) const;

    // Parses JSON bytes; a bare string, number, true, false or null is accepted too.
    static JSONValue parse(QByteArrayView bytes);
    // The same, also giving the size of the result's pretty toJson(), counted while parsing; -1
    // when the text had repeated keys or keys not in canonical form.
    static JSONValue parse(QByteArrayView bytes, qsizetype *prettySize);
    // UTF-8 JSON text: keys sorted, "/" and non-ASCII written as they are, integral numbers
    // without a fraction. Throws JSONWriteError for a non-finite number.
    QByteArray toJson(JSONWriteOptions options = {}) const;
    // The size of toJson() with the same options, counted without writing it; throws the same.
    // Counting may stop once past the bound, with some size above it. `depth` counts the value
    // as written pretty inside that many levels of other values, its lines indented to match.
    qsizetype jsonSize(JSONWriteOptions options = {},
                       qsizetype bound = std::numeric_limits<qsizetype>::max(),
                       int depth = 0) const;

private:
    static constexpr char otherValue = 0;

    struct Other
    {
        Other() noexcept {}
        ~Other() {}
        const void *marker;
        union {
            bool flag;
            double number;
            JSONArray array;
            JSONObject object;
        };
        Type type;
    };

    bool isText() const noexcept
    {
        const void *first = nullptr;
        std::memcpy(&first, static_cast<const void *>(this), sizeof first);
        return first != &otherValue;
    }
    bool is(Type kind) const noexcept { return !isText() && m_other.type == kind; }
    void setOther(Type kind) noexcept
    {
        new (&m_other) Other;
        m_other.marker = &otherValue;
        m_other.type = kind;
    }

    union {
        QString m_text;
        Other m_other;
    };
};

static_assert(sizeof(QString) == 3 * sizeof(void *) && sizeof(JSONValue) == sizeof(QString));

// Inline, as the variant's were: values are copied, moved and dropped by the million. A text,
// a list and an object are each a handle that may change address, so a move is a copy of the
// words, the source left null.
inline JSONValue::JSONValue(const JSONValue &other)
{
    if (other.isText()) {
        new (&m_text) QString(other.m_text);
    } else if (other.m_other.type == Type::Object) {
        setOther(Type::Object);
        new (&m_other.object) JSONObject(other.m_other.object);
    } else if (other.m_other.type == Type::Array) {
        setOther(Type::Array);
        new (&m_other.array) JSONArray(other.m_other.array);
    } else {
        std::memcpy(static_cast<void *>(this), static_cast<const void *>(&other), sizeof *this);
    }
}

inline JSONValue::JSONValue(JSONValue &&other) noexcept
{
    std::memcpy(static_cast<void *>(this), static_cast<const void *>(&other), sizeof *this);
    other.setOther(Type::Null);
}

// The source may lie inside this value's own tree: it is taken before this value goes.
inline JSONValue &JSONValue::operator=(JSONValue &&other) noexcept
{
    if (this != &other) {
        JSONValue taken(std::move(other));
        this->~JSONValue();
        new (this) JSONValue(std::move(taken));
    }
    return *this;
}

inline JSONValue &JSONValue::operator=(const JSONValue &other)
{
    if (this != &other)
        *this = JSONValue(other);
    return *this;
}

inline JSONValue::~JSONValue()
{
    if (isText())
        m_text.~QString();
    else if (m_other.type == Type::Object)
        m_other.object.~JSONObject();
    else if (m_other.type == Type::Array)
        m_other.array.~JSONArray();
}

// The common reading of moments and activities.
struct JSONRecord
{
    JSONObject fields;
    // The member's text when it is a string, else "".
    QString operator[](const QString &key) const;
    bool operator==(const JSONRecord &other) const { return fields == other.fields; }
};

// Hot accessors, inline once JSONValue is complete.
inline qsizetype JSONObject::size() const { return qsizetype(m_d.size()); }
inline JSONObject::const_iterator JSONObject::begin() const { return m_d.begin(); }
inline JSONObject::const_iterator JSONObject::end() const { return m_d.end(); }
inline qsizetype JSONArray::size() const { return qsizetype(m_d.size()); }
inline const JSONValue &JSONArray::at(qsizetype index) const { return m_d[size_t(index)]; }
inline JSONArray::const_iterator JSONArray::begin() const { return m_d.begin(); }
inline JSONArray::const_iterator JSONArray::end() const { return m_d.end(); }

} // namespace lumetra
