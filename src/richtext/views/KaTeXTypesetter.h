#pragma once

#include "richtext/FormulaImages.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <optional>

class QWebEngineView;

namespace lumetra {

// Typesets formulas with the bundled KaTeX in one hidden web page, made on the first formula and
// let go after a while without any, so that the web engine costs nothing at rest. The page draws
// black on white; the image is that coverage in the asked colour. A formula KaTeX refuses, or one
// that does not come through in time, gives a null image. The page is let go when the
// application quits or is destroyed.
class KaTeXTypesetter : public QObject, public FormulaTypesetter
{
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 10000;
    static constexpr int kIdleMs = 30000;

    explicit KaTeXTypesetter(QObject *parent = nullptr);
    ~KaTeXTypesetter() override;

    void typeset(const FormulaImageKey &key, Done done) override;

    // The shared images of the process, typeset with KaTeX unless a typesetter was set before.
    static FormulaImages &sharedImages();

    bool hasPage() const { return !m_view.isNull(); }

private:
    struct Job
    {
        FormulaImageKey key;
        Done done;
        int sequence = 0;
        QRectF box;
        qreal baseline = 0;
    };

    void makePage();
    void dropPage();
    void begin();
    void measure();
    void grabWhenDrawn();
    void complete(FormulaImage image);
    void retry(void (KaTeXTypesetter::*step)());

    QPointer<QWebEngineView> m_view;
    bool m_loaded = false;
    std::optional<Job> m_job;
    int m_sequence = 0;
    int m_marks = 0;
    QElapsedTimer m_clock;
    QTimer m_idle;
};

} // namespace lumetra
