#pragma once

#include "richtext/MarkdownAction.h"
#include "richtext/MarkdownEditSurface.h"

#include <QObject>
#include <QRegularExpression>

#include <functional>
#include <optional>

namespace lumetra {

// Applies the formatting commands to the text being edited; one per open editor. Every
// operation does nothing when no surface is attached.
class MarkdownEditorController : public QObject
{
    Q_OBJECT
public:
    struct Formula
    {
        QString code;
        bool block = false;
        bool operator==(const Formula &) const = default;
    };

    using QObject::QObject;

    // Not owned; the surface detaches itself when it goes.
    MarkdownEditSurface *textView() const { return m_textView; }
    void setTextView(MarkdownEditSurface *view) { m_textView = view; }

    // The selection the formula popover edits, present exactly while the popover is wanted.
    std::optional<TextRange> mathRequest() const { return m_mathRequest; }
    void setMathRequest(std::optional<TextRange> request);

    void perform(MarkdownAction action);
    Formula selectedFormula() const;
    void insertFormula(const QString &code, bool block);
    // Return pressed: true when the key press was used.
    bool continueList();

    static const QRegularExpression &listLinePattern();

signals:
    void mathRequestChanged();

private:
    void focus();
    void wrap(const QString &prefix, const QString &suffix, const QString &placeholder);
    void prefixLines(const std::function<QString(const QString &, int)> &transform);
    void insertLink();

    MarkdownEditSurface *m_textView = nullptr;
    std::optional<TextRange> m_mathRequest;
};

} // namespace lumetra
