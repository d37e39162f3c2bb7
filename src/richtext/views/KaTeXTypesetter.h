#pragma once

#include "richtext/FormulaImages.h"
#include "richtext/TypesetterFrames.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <optional>

class QProcess;

namespace lumetra {

// Typesets formulas with the bundled KaTeX in the typesetting helper, a process of our own beside
// the application that hosts the hidden web page, so that the web engine never lives in the
// application for formulas. The helper starts on the first formula and is let go after a few
// seconds without one, and when the application quits. A formula it refuses, one that does not
// come through in time, or one in flight when it crashes or sends a frame that cannot be read
// gives a null image; the next formula starts a new helper.
class KaTeXTypesetter : public QObject, public FormulaTypesetter
{
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 10000;
    static constexpr int kIdleMs = 3000;

    struct Helper
    {
        QString program;
        QStringList arguments;
        int timeoutMs = kTimeoutMs;
        int idleMs = kIdleMs;
    };

    // lumetra-typesetter in the application's own folder.
    static Helper installedHelper();

    explicit KaTeXTypesetter(QObject *parent = nullptr);
    explicit KaTeXTypesetter(Helper helper, QObject *parent = nullptr);
    ~KaTeXTypesetter() override;

    void typeset(const FormulaImageKey &key, Done done) override;

    // The helper's process id while one runs, else 0.
    qint64 helperId() const;

private:
    struct Job
    {
        quint32 id = 0;
        FormulaImageKey key;
        Done done;
    };

    void startHelper();
    void readReplies();
    void letHelperGo(bool kill);
    void complete(FormulaImage image);

    Helper m_helper;
    QPointer<QProcess> m_process;
    TypesetterFrames::Reader m_reader;
    std::optional<Job> m_job;
    quint32 m_nextId = 0;
    QTimer m_timeout;
    QTimer m_idle;
};

} // namespace lumetra
