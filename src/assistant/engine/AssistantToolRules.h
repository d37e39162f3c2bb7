#pragma once

#include "catalogues/BloomCategory.h"
#include "model/JSONValue.h"

#include <QString>
#include <QStringList>

// Rules shared by the tools and the completion of proposals.
namespace lumetra::AssistantToolRules {

// Every key of `over` set into `base`: the later record wins key by key.
void overlay(JSONObject &base, const JSONObject &over);
// A new record id in the form of newRecordId(), drawn from the system generator in batches: a
// proposal may need thousands.
QString freshId();
// The member's text, or "" when absent or not a string.
QString text(const JSONObject &record, const QString &key);
// A non-negative whole number up to `maximum`; no value gives the fallback. Anything else (a
// fraction, a negative number, a string of digits, null) throws "La position demandée est
// invalide.".
qsizetype integer(const JSONValue *value, qsizetype fallback, qsizetype maximum);
// {"items", "total", "nextOffset"}: `size` items from the offset argument (0 when absent);
// "nextOffset" is null on the last page.
JSONValue page(const JSONArray &items, const JSONValue *offset, qsizetype size);

// "Ignoring case and diacritics, no locale": decomposed, marks dropped, case folded.
QString folded(QStringView text);
// Whether `verb` matches one of `verbs` once folded.
bool matchesLoosely(const QStringList &verbs, const QString &verb);
// The outcome is stored in English when its verb is one of the category's English verbs and
// either the interface is English or the verb is none of its French verbs.
bool storesEnglish(const BloomCategory &category, const QString &verb);
QString storedCategory(const BloomCategory &category, bool english);
QString storedLabel(const BloomCategory &category, bool english);

} // namespace lumetra::AssistantToolRules
