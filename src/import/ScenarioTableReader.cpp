/*
 * Builds a Scenario from spreadsheet-like rows of text cells, where each row that holds a value
 * names its session and may carry one activity. The header is found first, below up to two title
 * rows, and becomes a Table that maps known columns to cell positions. The first row with a value
 * fills the scenario's meta. Rows are grouped by session number into pending moments, and both
 * moments and activities are sorted by number only after the last row. When a size bound or a size
 * result is asked for, the pretty-printed JSON size is summed on the way, so an oversized table is
 * given up early.
 */
#include "import/ScenarioTableReader.h"

#include "formats/ScenarioTableColumns.h"
#include "import/ImportValues.h"
#include "model/L10n.h"
#include "model/Scenario.h"
#include "model/ScenarioError.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <tuple>
#include <vector>

using namespace Qt::StringLiterals;

namespace lumetra::ScenarioTableReader {

using ScenarioTableColumns::columns;

namespace {

// Positions in columns(), so rows are read by index rather than by name.
enum Col : int {
    // The order must follow columns(), since headerNames() gives the entry at position i the id i.
    // A column added in one place only would shift the meaning of those after it.
    SessionIndex,
    SessionTitle,
    SessionObjectives,
    SessionIntentions,
    SessionNotes,
    // From here to ActivityCompetencies the ids must stay contiguous: the reader loops over that
    // range to decide whether a row holds an activity.
    ActivityIndex,
    ActivityTitle,
    LearningType,
    DurationMinutes,
    GroupSize,
    TeachingMode,
    Pacing,
    DeliveryMode,
    Assessment,
    Aias,
    ActivityDescription,
    ActivityInstructions,
    ActivityNotes,
    ActivityCompetencies,
    DesignTitle,
    DesignMode,
    DesignSchoolSystem,
    DesignLevel,
    DesignGroupSize,
    DesignDesigners,
    DesignTrainers,
    DesignLearningTime,
    DesignDesignedTime,
    DesignDayHours,
    DesignDescription,
    DesignInstitutionalBrief,
    DesignTeacherMaterials,
    DesignPersonas,
    DesignSliders,
    // Sizes the index array of Table and bounds the loops over columns(), which must therefore
    // have at least this many entries.
    ColumnCount
};

// Folded header name -> column id; later entries win, so English labels override French ones.
const QHash<QString, int> &headerNames()
{
    static const QHash<QString, int> names = [] {
        QHash<QString, int> map;
        const std::vector<ScenarioTableColumn> &all = columns();
        for (int i = 0; i < ColumnCount; ++i) {
            map.insert(ImportValues::token(all[i].id), i);
            map.insert(ImportValues::token(all[i].french), i);
        }
        // A separate loop, because an English label must also win over the French label of a
        // column further down the list.
        for (int i = 0; i < ColumnCount; ++i)
            map.insert(ImportValues::token(all[i].english), i);
        // Inserted last, so an alias wins over a column's own label that folds to the same text.
        // An alias beside its own column in one header counts as a repeated column, which Table
        // rejects.
        const std::pair<QString, int> aliases[] = {
            {u"trainer_presence"_s, TeachingMode},
            {u"Présence de l’enseignant"_s, TeachingMode},
            {u"Teacher presence"_s, TeachingMode},
            {u"activity_tools"_s, ActivityCompetencies},
            {u"Titre de l’activité"_s, ActivityTitle},
            // A teacher's own table names the column without its unit, which is minutes.
            {u"Durée"_s, DurationMinutes},
            {u"Duration"_s, DurationMinutes},
        };
        for (const auto &[alias, id] : aliases)
            map.insert(ImportValues::token(alias), id);
        return map;
    }();
    return names;
}

// A random (version 4) UUID in the model's upper-case form. The system generator behind QUuid is
// a hardware instruction that costs microseconds here, a third of a large table's reading time;
// ids only need to be unique, and the lenient decoder replaces any repeat anyway.
QString fastRecordId()
{
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    quint64 words[2];
    QRandomGenerator::global()->fillRange(words);
    uchar bytes[16];
    std::memcpy(bytes, words, sizeof bytes);
    // Forces the high digit to 4, the UUID version: 0xAB becomes 0x4B.
    bytes[6] = uchar((bytes[6] & 0x0F) | 0x40);
    // Forces the top two bits to 10, the UUID variant, so this digit is 8, 9, A or B: 0xFF becomes
    // 0xBF.
    bytes[8] = uchar((bytes[8] & 0x3F) | 0x80);
    QString id(36, Qt::Uninitialized);
    QChar *out = id.data();
    for (int i = 0, j = 0; i < 16; ++i) {
        // Dashes before these bytes give the groups 8-4-4-4-12. With 32 digits and 4 dashes the
        // loop writes all 36 characters, which matters because the string starts uninitialized.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out[j++] = u'-';
        out[j++] = QChar(digits[bytes[i] >> 4]);
        out[j++] = QChar(digits[bytes[i] & 0x0F]);
    }
    return id;
}

// A lone hyphen, with or without spaces around it, counts as an empty cell; "- text" is a value.
bool holdsValue(QStringView cell)
{
    const QStringView t = cell.trimmed();
    return !t.isEmpty() && t != u"-";
}

bool cellHoldsValue(const QString &cell) { return holdsValue(QStringView(cell)); }

// Rows of at most one cell that may stand above the header.
constexpr int maximumTitleRows = 2;

// Whether a row names the two columns every scenario table has.
bool namesSessions(const QStringList &row)
{
    // The two columns may stand in any order and among unknown ones. A repeated column is not
    // noticed here but when the Table is built.
    bool index = false;
    bool title = false;
    for (const QString &cell : row) {
        const auto found = headerNames().constFind(ImportValues::token(cell));
        index = index || (found != headerNames().constEnd() && *found == SessionIndex);
        title = title || (found != headerNames().constEnd() && *found == SessionTitle);
    }
    return index && title;
}

// An activity with its sort key, held apart because rows may come in any order.
struct PendingActivity
{
    double sort = 0;
    Activity activity;
};

// A session being gathered. Its activities stay outside the moment until the end, so that the
// scenario can be measured with empty lists first.
struct PendingMoment
{
    double sort = 0;
    Moment moment;
    std::vector<PendingActivity> activities;
};

// Maps column ids to cell positions for one header. Every lookup tolerates an absent column and a
// row shorter than the header.
class Table
{
public:
    explicit Table(const QStringList &header)
    {
        // -1 marks a column the header lacks; names(), read() and view() all test for it.
        m_index.fill(-1);
        const auto &names = headerNames();
        for (qsizetype i = 0; i < header.size(); ++i) {
            const auto it = names.constFind(ImportValues::token(header[i]));
            if (it == names.constEnd()) {
                // A header cell that is blank or a hyphen is passed over without being reported as
                // unknown.
                if (holdsValue(QStringView(header[i])))
                    m_unknown.append(i);
                continue;
            }
            // Two headers that fold to the same id clash even when their wording differs, such as
            // the French and English labels of one column.
            if (m_index[*it] >= 0)
                throw ScenarioError::invalid(
                    L10n::fmt(u"La colonne « %@ » apparaît plusieurs fois."_s, header[i]));
            m_index[*it] = i;
        }
    }

    // Tells only that the header has the column; the row's cell may still be empty or missing.
    bool names(Col column) const { return m_index[column] >= 0; }

    // Named columns that no field reads, by position.
    const QList<qsizetype> &unknown() const { return m_unknown; }

    // Returns a reference into the row, or to a shared empty string, so the result must not
    // outlive the row or a change to it.
    const QString &read(const QStringList &row, Col column) const
    {
        static const QString none;
        const qsizetype i = m_index[column];
        return i >= 0 && i < row.size() ? row[i] : none;
    }

    // The row's cell as a view, for checks that need no copy.
    QStringView view(const QStringList &row, Col column) const
    {
        const qsizetype i = m_index[column];
        return i >= 0 && i < row.size() ? QStringView(row[i]) : QStringView();
    }

private:
    std::array<qsizetype, ColumnCount> m_index;
    QList<qsizetype> m_unknown;
};

// Called for the first row holding a value only; design cells of later rows have no effect.
void readMeta(const Table &table, const QStringList &row, Scenario &scenario)
{
    // Works on a copy that is put back at the end, so keys without a column here keep their blank
    // values.
    JSONObject meta = scenario.meta();
    const std::pair<Col, QString> texts[] = {
        {DesignTitle, u"name"_s},
        {DesignGroupSize, u"sizeClass"_s},
        {DesignDesigners, u"designers"_s},
        {DesignTrainers, u"trainers"_s},
        {DesignDescription, u"description"_s},
        {DesignInstitutionalBrief, u"command"_s},
        {DesignTeacherMaterials, u"teacherMaterials"_s},
        {DesignPersonas, u"personas"_s},
    };
    // An absent column leaves the blank scenario's value alone, while a column that is present but
    // empty overwrites it with empty text.
    for (const auto &[column, key] : texts) {
        if (table.names(column))
            meta.insert(key, table.read(row, column));
    }
    meta.insert(u"modeDelivery"_s,
                ImportValues::choice(table.read(row, DesignMode), u"locationMode"_s));
    // The system must be resolved before the level, which is looked up within it.
    const QString system = ImportValues::school(table.read(row, DesignSchoolSystem), std::nullopt);
    meta.insert(u"schoolSystem"_s, system);
    meta.insert(u"schoolLevel"_s, ImportValues::school(table.read(row, DesignLevel), system));
    QString dayHours = table.read(row, DesignDayHours);
    // Accepts a decimal comma: "7,5" is read as 7.5. A value of zero or less, above 24 or not
    // numeric leaves dayHours as it was.
    dayHours.replace(u',', u'.');
    if (const auto hours = ImportValues::number(dayHours); hours && *hours > 0 && *hours <= 24)
        meta.insert(u"dayHours"_s, *hours);
    ImportValues::learningTime(table.read(row, DesignLearningTime), meta);
    meta.insert(u"sliders"_s, ImportValues::outcomes(table.read(row, DesignSliders)));
    scenario.fields.insert(u"meta"_s, std::move(meta));
}

// `blank` is a fresh blank activity; copying it and giving the copy a new id is the same as
// another Activity::blank(), without rebuilding every key for each row.
// The "aias" object each selection gives a blank activity, made once per selection.
class AiasObjects
{
public:
    explicit AiasObjects(const Activity &blank)
        : m_blank(blank)
    {
    }
    JSONValue operator()(const QString &selection)
    {
        auto it = m_made.constFind(selection);
        if (it == m_made.constEnd()) {
            // The selection is set on a copy, so the blank stays clean for the next selection.
            Activity activity = m_blank;
            activity.setAiasSelection(selection);
            it = m_made.insert(selection, activity.fields.value(u"aias"_s));
        }
        return *it;
    }

private:
    Activity m_blank;
    QHash<QString, JSONValue> m_made;
};

// The members of a blank activity, in key order, with the slots that rows fill.
class ActivityLayout
{
public:
    // The order must match the keys array in the constructor, which is indexed by slot.
    enum Slot {
        Id,
        Duration,
        Type,
        GroupMode,
        TeachingMode,
        SyncMode,
        LocationMode,
        EvaluationMode,
        Title,
        Description,
        Instructions,
        Notes,
        AiasObject,
        Tools,
        SlotCount
    };
    using Values = std::array<JSONValue, SlotCount>;

    explicit ActivityLayout(const Activity &blank)
        : m_members(blank.fields.begin(), blank.fields.end())
    {
        const QString keys[SlotCount] = {u"id"_s,           u"duration"_s,       u"type"_s,
                                         u"groupMode"_s,    u"teachingMode"_s,   u"syncMode"_s,
                                         u"locationMode"_s, u"evaluationMode"_s, u"title"_s,
                                         u"description"_s,  u"instructions"_s,   u"notes"_s,
                                         u"aias"_s,         u"tools"_s};
        for (int slot = 0; slot < SlotCount; ++slot) {
            // A key the blank activity lacks is appended with an empty value, so every slot has a
            // member to fill.
            auto it = std::find_if(m_members.begin(), m_members.end(),
                                   [&](const auto &m) { return m.first == keys[slot]; });
            if (it == m_members.end())
                it = m_members.insert(m_members.end(), {keys[slot], JSONValue()});
        }
        // Done after the appends above, so that both lists have the same length and share their
        // indexes.
        m_slotOf.assign(m_members.size(), -1);
        for (int slot = 0; slot < SlotCount; ++slot) {
            for (size_t i = 0; i < m_members.size(); ++i) {
                if (m_members[i].first == keys[slot])
                    m_slotOf[i] = slot;
            }
        }
    }

    // The blank's members with the filled slots in place of their defaults.
    JSONObject object(Values &values) const
    {
        // Moves the slot values out, so a Values array serves for one activity only.
        std::vector<JSONObject::Member> members;
        members.reserve(m_members.size());
        for (size_t i = 0; i < m_members.size(); ++i) {
            const int slot = m_slotOf[i];
            members.emplace_back(m_members[i].first,
                                 slot >= 0 ? std::move(values[size_t(slot)]) : m_members[i].second);
        }
        return JSONObject::fromMembers(std::move(members));
    }

private:
    std::vector<JSONObject::Member> m_members;
    std::vector<int> m_slotOf;
};

// Every key of Activity::blank() with a fresh id, the row's values in place of the defaults.
Activity readActivity(const Table &table, const QStringList &row, const ActivityLayout &layout,
                      AiasObjects &aias)
{
    using L = ActivityLayout;
    // Every slot has to be filled below: object() takes the slot's value even if it was never set,
    // and the blank's default would be lost.
    L::Values v;
    v[L::Id] = fastRecordId();
    v[L::Duration] = ImportValues::duration(table.read(row, DurationMinutes));
    // Column, slot and vocabulary key differ in name for some: Pacing fills syncMode and
    // DeliveryMode fills locationMode.
    const std::tuple<Col, L::Slot, QString> choices[] = {
        {LearningType, L::Type, u"type"_s},
        {GroupSize, L::GroupMode, u"groupMode"_s},
        {TeachingMode, L::TeachingMode, u"teachingMode"_s},
        {Pacing, L::SyncMode, u"syncMode"_s},
        {DeliveryMode, L::LocationMode, u"locationMode"_s},
        {Assessment, L::EvaluationMode, u"evaluationMode"_s},
    };
    for (const auto &[column, slot, key] : choices)
        v[slot] = ImportValues::choice(table.read(row, column), key);
    const std::pair<Col, L::Slot> texts[] = {
        {ActivityTitle, L::Title},
        {ActivityDescription, L::Description},
        {ActivityInstructions, L::Instructions},
        {ActivityNotes, L::Notes},
    };
    for (const auto &[column, slot] : texts)
        v[slot] = table.read(row, column);
    v[L::AiasObject] = aias(ImportValues::aiasSelection(table.read(row, Aias)));
    v[L::Tools] = ImportValues::tools(table.read(row, ActivityCompetencies));
    return Activity(layout.object(v));
}

// The last non-empty piece between points, read as a number.
std::optional<double> activityNumber(QStringView cell)
{
    // "2.3." loses its final point and gives 3; "4" has no point, so lastIndexOf returns -1 and
    // the whole text is read. "1.10" gives 10 and so sorts after "1.9". A cell of points alone
    // gives nothing.
    while (cell.endsWith(u'.'))
        cell.chop(1);
    if (cell.isEmpty())
        return std::nullopt;
    return ImportValues::number(cell.mid(cell.lastIndexOf(u'.') + 1));
}

} // namespace

Scenario scenario(const Rows &rows)
{
    qsizetype index = 0;
    const auto next = [&](QStringList &row) {
        if (index >= rows.size())
            return false;
        row = rows[index++];
        return true;
    };
    // Dereferencing is sound because, without a bound or a size to report, the reader either
    // returns a scenario or throws.
    return *scenario(next, std::numeric_limits<qsizetype>::max());
}

// Pulls rows until next returns false. An invalid table throws, while a scenario whose pretty JSON
// would exceed prettyBound gives nullopt. prettySize is written only on success, and
// ignoredColumns is appended to, not cleared.
std::optional<Scenario> scenario(const std::function<bool(QStringList &)> &next,
                                 qsizetype prettyBound, qsizetype *prettySize,
                                 QStringList *ignoredColumns)
{
    QStringList header;
    if (!next(header))
        throw ScenarioError::invalid(L10n::tr(u"Le tableau est vide."_s));
    // A teacher's table may carry its title in a row of one cell above the header.
    QString titleAbove;
    qint64 rowsAbove = 0;
    // Stops at the first row naming both session columns, so the header can be the third row at
    // the latest.
    for (; rowsAbove < maximumTitleRows && !namesSessions(header); ++rowsAbove) {
        const auto filled = std::count_if(header.cbegin(), header.cend(), cellHoldsValue);
        // More than one filled cell is no title; the row is then taken as the header and fails the
        // check below.
        if (filled > 1)
            break;
        const auto cell = std::find_if(header.cbegin(), header.cend(), cellHoldsValue);
        // With two rows above the header, the first text found is the title and the other is
        // dropped.
        if (titleAbove.isEmpty() && cell != header.cend())
            titleAbove = ImportValues::cleaned(*cell);
        if (!next(header))
            break;
    }
    const Table table(header);
    if (!table.names(SessionIndex) || !table.names(SessionTitle))
        throw ScenarioError::invalid(L10n::tr(
            u"Le tableau doit contenir les colonnes « N° de séance » et « Titre de la séance »."_s));

    // Activities sit at this depth of the written scenario: root, "sessions", a moment,
    // "activities".
    constexpr int activityDepth = 4;
    const bool counting = prettySize || prettyBound < std::numeric_limits<qsizetype>::max();
    // The activities' part of the pretty size; the rest is counted once they are in place.
    qsizetype activityBytes = 0;

    Scenario result = Scenario::blank();
    std::vector<PendingMoment> moments;
    // Holds positions rather than pointers, since the vector moves its elements as it grows.
    QHash<QString, size_t> momentOfKey;
    const Activity blankActivity = Activity::blank();
    AiasObjects aias(blankActivity);
    const ActivityLayout layout(blankActivity);
    qint64 kept = 0;
    // Columns not yet seen holding text, and those that did.
    QList<qsizetype> unknownLeft = table.unknown();
    QSet<qsizetype> ignored;
    QStringList row;
    while (next(row)) {
        if (std::none_of(row.begin(), row.end(), holdsValue))
            continue;
        if (kept == 0)
            readMeta(table, row, result);
        // By reference, so that a column marked -1 is not checked again in later rows.
        for (qsizetype &column : unknownLeft) {
            if (column >= 0 && column < row.size() && holdsValue(QStringView(row[column]))) {
                ignored.insert(column);
                column = -1;
            }
        }
        // The 1 stands for the header row: with one title row above it, the first data row is
        // reported as 3.
        const qint64 line = ++kept + 1 + rowsAbove;
        // Shorter rows are accepted, as their missing cells read as empty.
        if (row.size() > header.size())
            throw ScenarioError::invalid(
                L10n::fmt(u"La ligne %lld contient plus de cellules que l’en-tête."_s, line));
        const QString key = ImportValues::cleaned(table.read(row, SessionIndex));
        if (key.isEmpty())
            throw ScenarioError::invalid(
                L10n::fmt(u"Le numéro de séance manque à la ligne %lld."_s, line));

        auto found = momentOfKey.constFind(key);
        // Rows of one session need not be adjacent. Its title, objectives, intentions and notes
        // come from its first row; those cells in later rows are not read.
        if (found == momentOfKey.constEnd()) {
            QString title = ImportValues::cleaned(table.read(row, SessionTitle));
            if (title.isEmpty())
                title = L10n::fmt(u"Séance %@"_s, key);
            PendingMoment pending;
            pending.moment = Moment::blank(title);
            pending.moment.fields.insert(u"objectives"_s, table.read(row, SessionObjectives));
            pending.moment.fields.insert(u"intentions"_s, table.read(row, SessionIntentions));
            pending.moment.fields.insert(u"notes"_s, table.read(row, SessionNotes));
            // A key that is not a number sorts by arrival: with two sessions already known, it
            // gets 3.
            pending.sort = ImportValues::number(key).value_or(double(moments.size() + 1));
            moments.push_back(std::move(pending));
            found = momentOfKey.insert(key, moments.size() - 1);
        }
        // Valid for this row only; adding a session for a later row may move the vector's
        // contents.
        PendingMoment &moment = moments[*found];

        bool hasActivity = false;
        for (int column = ActivityIndex; column <= ActivityCompetencies && !hasActivity; ++column)
            hasActivity = holdsValue(table.view(row, Col(column)));
        // The session is already registered, so a row without activity cells still yields a
        // moment, possibly with an empty list.
        if (!hasActivity)
            continue;
        PendingActivity pending{0, readActivity(table, row, layout, aias)};
        // Without a readable number, the activity takes its place in arrival order within the
        // session.
        pending.sort = activityNumber(table.read(row, ActivityIndex))
                           .value_or(double(moment.activities.size() + 1));
        if (counting) {
            // Its line break, indent and comma in the list: a lower bound of the whole.
            activityBytes +=
                JSONValue(pending.activity.fields).jsonSize({}, prettyBound, activityDepth) + 10;
            // The sum only grows, so reading can stop here without looking at the remaining rows.
            if (activityBytes > prettyBound)
                return std::nullopt;
        }
        moment.activities.push_back(std::move(pending));
    }
    if (kept == 0)
        throw ScenarioError::invalid(L10n::tr(u"Le tableau ne contient aucune séance."_s));
    if (ignoredColumns) {
        // Walks the header's own order, which the set does not keep. Unknown columns whose cells
        // were all blank are not reported.
        for (const qsizetype column : table.unknown()) {
            if (ignored.contains(column))
                ignoredColumns->append(ImportValues::cleaned(header[column]));
        }
    }
    // A name given in the design title column wins over the title row.
    if (!titleAbove.isEmpty() &&
        (!table.names(DesignTitle) || ImportValues::cleaned(result.name()).isEmpty())) {
        JSONObject meta = result.meta();
        meta.insert(u"name"_s, titleAbove);
        result.fields.insert(u"meta"_s, meta);
    }

    // Stable sorting keeps rows with equal numbers in the order they were read.
    const auto bySort = [](const auto &a, const auto &b) { return a.sort < b.sort; };
    // From here on the positions in momentOfKey no longer hold.
    std::stable_sort(moments.begin(), moments.end(), bySort);
    QList<Moment> sorted;
    sorted.reserve(qsizetype(moments.size()));
    for (PendingMoment &pending : moments) {
        std::stable_sort(pending.activities.begin(), pending.activities.end(), bySort);
        // Takes the moment but leaves its activities in place. Both lists now share one order, on
        // which the last loop relies.
        sorted.append(std::move(pending.moment));
    }
    if (counting) {
        // Each moment's list as "[]" so far; a list of n activities adds its brackets' line
        // break and indent (6 + 2 bytes) to them.
        result.setMoments(sorted);
        qsizetype size = JSONValue(result.fields).jsonSize({}, prettyBound) + activityBytes;
        for (const PendingMoment &pending : moments) {
            // Each activity was counted with a comma, though the last has none; that spare byte
            // offsets part of the closing line break and six-space indent, 7 - 1 = 6. Two
            // activities thus add 2 × 10 + 6 = 26 bytes around their own text.
            if (!pending.activities.empty())
                size += 6;
        }
        if (size > prettyBound)
            return std::nullopt;
        if (prettySize)
            *prettySize = size;
    }
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        PendingMoment &pending = moments[size_t(i)];
        QList<Activity> activities;
        activities.reserve(qsizetype(pending.activities.size()));
        for (PendingActivity &a : pending.activities)
            activities.append(std::move(a.activity));
        sorted[i].setActivities(activities);
    }
    // Set again even after counting, because the earlier call stored the moments before they had
    // their activities.
    result.setMoments(sorted);
    return result;
}

} // namespace lumetra::ScenarioTableReader
