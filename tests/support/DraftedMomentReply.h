/*
 * Builds the script for one fake chat completion: a moment object is filled with defaults,
 * extended with the caller's fields, turned into text and wrapped in a response body. The result
 * is a list of steps to hand to a FakeHttpServer, which plays it once a request has been read in
 * full.
 */
#pragma once

#include "model/JSONValue.h"
#include "support/FakeHttpServer.h"

namespace lumetra::test {

// A provider's chat completion, sent after `waitMs`, whose content drafts a moment of one
// 10-minute practice activity; `extra` adds fields to that moment.
inline FakeHttpServer::Script draftedMomentReply(int waitMs, const JSONObject &extra = {})
{
    using namespace Qt::StringLiterals;
    JSONObject moment{
        {u"objectives"_s, u"Comprendre"_s},
        {u"activities"_s, JSONArray{JSONObject{{u"title"_s, u"Exercice"_s},
                                               {u"type"_s, u"practice"_s},
                                               {u"duration"_s, 10},
                                               {u"description"_s, u"Les élèves s’exercent."_s},
                                               {u"instructions"_s, u"Faites l’exercice."_s},
                                               {u"teachingMode"_s, u"guided"_s},
                                               {u"aias"_s, 1}}}}};
    for (const auto &[key, value] : extra)
        moment.insert(key, value);
    // The moment is serialised first and travels as a string inside the outer JSON, so a client
    // has to parse the content a second time.
    const QByteArray body =
        JSONValue(JSONObject{
                      {u"choices"_s,
                       JSONArray{JSONObject{
                           {u"message"_s,
                            JSONObject{{u"content"_s,
                                        QString::fromUtf8(JSONValue(moment).toJson({false}))}}}}}}})
            .toJson({false});
    // The wait precedes the status line, so the client sees no byte of the reply during it.
    return FakeHttpServer::Script{FakeHttpServer::wait(waitMs)} +
           FakeHttpServer::response(200, body, {{"Content-Type", "application/json"}});
}

} // namespace lumetra::test
