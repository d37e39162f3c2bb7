#pragma once

#include "fuzz/FuzzInput.h"
#include "import/ImportValues.h"
#include "model/Scenario.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace lumetra::fuzz {

// Texts as the readers give them back: LF line ends, trimmed, a lone "-" meaning none.
inline QString fieldText(QByteArrayView piece)
{
    QString text = QString::fromUtf8(piece);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return ImportValues::cleaned(text);
}

// Titles hold one line.
inline QString titleText(QByteArrayView piece)
{
    QString text = fieldText(piece);
    text.replace(u'\n', u' ');
    return ImportValues::cleaned(text);
}

inline QString without(QString text, QStringView characters)
{
    for (QChar c : characters)
        text.remove(c);
    return ImportValues::cleaned(text);
}

// A valid duration from the piece's first eight bytes, tiny and huge ones included.
inline double durationOf(QByteArrayView piece)
{
    quint64 bits = 0;
    if (!piece.isEmpty())
        std::memcpy(&bits, piece.data(), size_t(std::min<qsizetype>(piece.size(), 8)));
    double value;
    std::memcpy(&value, &bits, sizeof value);
    if (std::isfinite(value) && value > 0 && value <= ImportValues::maximumDuration)
        return value;
    return double(bits % 100'000'000) / 1000 + 0.001;
}

// A scenario with at least one moment, built from the pieces of the input cut at 0x01 bytes:
// name, four scenario texts, one outcome, then moments of four pieces and one activity of five.
inline Scenario scenarioFrom(QByteArrayView input)
{
    using namespace Qt::StringLiterals;
    const QList<QByteArrayView> p = pieces(input, 64);
    qsizetype next = 0;
    auto take = [&] { return next < p.size() ? p[next++] : QByteArrayView(); };

    Scenario s = Scenario::blank();
    JSONObject meta = s.meta();
    meta.insert(u"name"_s, titleText(take()));
    for (const char16_t *key : {u"description", u"command", u"teacherMaterials", u"personas"})
        meta.insert(QString::fromUtf16(key), fieldText(take()));
    // The outcome list separates with "|", ";" and line breaks, and the verb ends at a colon.
    const QString verb = without(titleText(take()), u":;|");
    const QString outcome = without(titleText(take()), u";|");
    JSONArray sliders;
    if (!verb.isEmpty() || !outcome.isEmpty())
        sliders.append(ImportValues::outcome(outcome, verb));
    meta.insert(u"sliders"_s, sliders);
    s.fields.insert(u"meta"_s, meta);

    QList<Moment> moments;
    do {
        Moment moment = Moment::blank(titleText(take()));
        for (const char16_t *key : {u"objectives", u"intentions", u"notes"})
            moment.fields.insert(QString::fromUtf16(key), fieldText(take()));
        if (next < p.size()) {
            Activity activity = Activity::blank();
            activity.fields.insert(u"title"_s, titleText(take()));
            activity.fields.insert(u"duration"_s, durationOf(take()));
            for (const char16_t *key : {u"description", u"instructions", u"notes"})
                activity.fields.insert(QString::fromUtf16(key), fieldText(take()));
            moment.setActivities({activity});
        }
        moments << moment;
    } while (next < p.size());
    s.setMoments(moments);
    return s;
}

} // namespace lumetra::fuzz
