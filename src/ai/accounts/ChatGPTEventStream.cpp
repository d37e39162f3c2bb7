#include "ai/accounts/ChatGPTEventStream.h"

#include "ai/accounts/OAuthServiceError.h"
#include "model/JSONValue.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

[[noreturn]] void fail(const QString &french) { throw ScenarioError::invalid(L10n::tr(french)); }

std::optional<qint64> integerOf(const JSONValue *value)
{
    if (!value || !value->number())
        return std::nullopt;
    const double number = *value->number();
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > 9.0e15)
        return std::nullopt;
    return qint64(number);
}

QString textOfOutput(const JSONObject &response)
{
    const JSONValue *output = response.find(u"output"_s);
    if (!output || !output->array())
        return {};
    for (const JSONValue &item : *output->array()) {
        if (!item.object())
            return {};
    }
    QString text;
    for (const JSONValue &item : *output->array()) {
        const JSONValue *content = item.object()->find(u"content"_s);
        if (!content || !content->array())
            continue;
        for (const JSONValue &part : *content->array()) {
            const JSONObject *object = part.object();
            if (!object)
                continue;
            const JSONValue *type = object->find(u"type"_s);
            const JSONValue *partText = object->find(u"text"_s);
            if (type && type->string() && *type->string() == u"output_text"_s && partText &&
                partText->string())
                text += *partText->string();
        }
    }
    return text;
}

} // namespace

void ChatGPTEventStream::reset()
{
    m_dataLines.clear();
    m_eventName.clear();
    m_pendingSize = 0;
}

void ChatGPTEventStream::consume(const QString &line)
{
    if (line.isEmpty()) {
        dispatch();
        return;
    }
    if (line.startsWith(u"data:"_s)) {
        QString value = line.mid(5);
        if (value.startsWith(u' '))
            value.remove(0, 1);
        m_pendingSize += value.toUtf8().size();
        if (m_pendingSize > maxEventBytes)
            fail(u"Le flux ChatGPT est trop volumineux."_s);
        m_dataLines.append(value);
    } else if (line.startsWith(u"event:"_s)) {
        QString name = line.mid(6);
        while (!name.isEmpty() && (name.front() == u' ' || name.front() == u'\t'))
            name.remove(0, 1);
        while (!name.isEmpty() && (name.back() == u' ' || name.back() == u'\t'))
            name.chop(1);
        m_eventName = name;
    }
}

void ChatGPTEventStream::dispatch()
{
    if (m_dataLines.isEmpty()) {
        reset();
        return;
    }
    const QString payload = m_dataLines.join(u'\n');
    const QString eventName = m_eventName;
    reset();
    if (payload == u"[DONE]"_s)
        return;
    const JSONValue value = JSONValue::parse(payload.toUtf8());
    const JSONObject *event = value.object();
    if (!event)
        fail(u"Le flux ChatGPT est invalide."_s);
    const JSONValue *typeMember = event->find(u"type"_s);
    const QString type = typeMember && typeMember->string() ? *typeMember->string() : eventName;

    if (type == u"response.output_text.delta"_s) {
        const JSONValue *delta = event->find(u"delta"_s);
        if (delta && delta->string()) {
            m_text += *delta->string();
            m_textBytes += delta->string()->toUtf8().size();
            if (m_textBytes > maxTextBytes)
                fail(u"La proposition ChatGPT est trop volumineuse."_s);
        }
    } else if (type == u"response.completed"_s) {
        const JSONValue *responseMember = event->find(u"response"_s);
        const JSONObject *response = responseMember ? responseMember->object() : nullptr;
        if (response && m_text.isEmpty()) {
            m_text = textOfOutput(*response);
            m_textBytes = m_text.toUtf8().size();
        }
        if (response) {
            const JSONValue *usage = response->find(u"usage"_s);
            if (usage && usage->object()) {
                m_outputTokens = integerOf(usage->object()->find(u"output_tokens"_s));
                const JSONValue *details = usage->object()->find(u"output_tokens_details"_s);
                m_reasoningTokens = details && details->object()
                                        ? integerOf(details->object()->find(u"reasoning_tokens"_s))
                                        : std::nullopt;
            }
        }
        m_completed = true;
    } else if (type == u"response.failed"_s || type == u"error"_s) {
        const JSONObject *error = event;
        const JSONValue *responseMember = event->find(u"response"_s);
        const JSONValue *ownError = event->find(u"error"_s);
        if (responseMember && responseMember->object() &&
            responseMember->object()->find(u"error"_s) &&
            responseMember->object()->find(u"error"_s)->object())
            error = responseMember->object()->find(u"error"_s)->object();
        else if (ownError && ownError->object())
            error = ownError->object();
        const JSONValue *code = error->find(u"code"_s);
        throw OAuthServiceError(200, code && code->string() ? std::optional(*code->string())
                                                            : std::nullopt);
    } else if (type == u"response.incomplete"_s) {
        fail(u"ChatGPT a interrompu la proposition. Réessayez avec une demande plus courte."_s);
    }
}

QString ChatGPTEventStream::result() const
{
    if (m_completed && !m_text.trimmed().isEmpty())
        return m_text;
    fail(u"La réponse ChatGPT est incomplète. Aucune proposition n’a été appliquée."_s);
}

} // namespace lumetra
