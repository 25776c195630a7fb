#include "SiteBoxWidget.h"

#include <QEvent>
#include <QFontMetrics>
#include <QtMath>
#include <QPainter>

#include <algorithm>

namespace {

// The smallest font a box steps down to, as a share of the window's font.
constexpr double kSmallestFontShare = 0.7;

QRect Inner(const QRect& r)
{
    return r.adjusted(2, 1, -2, -1);
}

// The font sizes a box tries, largest first: the window's font, then half
// points down to the floor.
std::vector<qreal> PointSizes(const QFont& base)
{
    const qreal basePoints = base.pointSizeF() > 0 ? base.pointSizeF() : 9.0;
    std::vector<qreal> steps;
    for (qreal points = basePoints; points >= basePoints * kSmallestFontShare - 0.01; points -= 0.5)
        steps.push_back(points);
    return steps;
}

QString Counters(const SiteBoxWidget::View& view)
{
    return QStringLiteral("P %1  F %2  T %3").arg(view.passed).arg(view.failed).arg(view.total);
}

int Digits(qint32 value)
{
    int digits = value < 0 ? 2 : 1;
    for (qint64 v = value < 0 ? -qint64(value) : value; v >= 10; v /= 10)
        ++digits;
    return digits;
}

// What the smallest size depends on.
bool SameShape(const SiteBoxWidget::View& a, const SiteBoxWidget::View& b)
{
    return a.label == b.label && Digits(a.passed) == Digits(b.passed) && Digits(a.failed) == Digits(b.failed)
        && Digits(a.total) == Digits(b.total);
}

} // namespace

SiteBoxWidget::SiteBoxWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SiteBox"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SiteBoxWidget::SetStateWords(const QStringList& words)
{
    m_stateWords = words;
    m_smallest = QSize();
    updateGeometry();
}

QSize SiteBoxWidget::minimumSizeHint() const
{
    if (m_smallest.isValid())
        return m_smallest;
    FontStep& smallest = FontSteps().back();
    qreal widest = QFontMetricsF(smallest.plain).horizontalAdvance(Counters(m_view));
    QStringList states = m_stateWords;
    states << m_view.stateText;
    for (const QString& state : std::as_const(states))
        widest = std::max(widest, BoldWidth(smallest, m_view.label + QStringLiteral(": ") + state));
    // The inner margins of the box, and a pixel for rounding.
    m_smallest = QSize(qCeil(widest) + 4 + 1, 2 * smallest.lineHeight + 2);
    return m_smallest;
}

void SiteBoxWidget::SetView(const View& view)
{
    // Only a new name or a counter with one digit more changes the smallest
    // size: a report costs no text measuring.
    if (!SameShape(view, m_view)) {
        m_smallest = QSize();
        updateGeometry();
    }
    m_view = view;
    setAccessibleName(view.label);
    QString description = view.stateText;
    if (!view.message.isEmpty())
        description += QStringLiteral(": ") + view.message;
    description += QStringLiteral("; passed %1, failed %2, total %3").arg(view.passed).arg(view.failed).arg(view.total);
    setAccessibleDescription(description);
    setToolTip(view.label + QStringLiteral(": ") + description);
    m_laidOut = false;
    update();
}

void SiteBoxWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_laidOut = false;
}

void SiteBoxWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_laidOut = false;
        m_fontSteps.clear();
        m_smallest = QSize();
        updateGeometry();
    }
}

const QStringList& SiteBoxWidget::ShownLines() const
{
    if (!m_laidOut)
        layOut();
    return m_lines;
}

void SiteBoxWidget::layOut() const
{
    const QRect inner = Inner(rect());
    const QString counters = Counters(m_view);
    const QString nameAndState =
        m_view.stateText.isEmpty() ? m_view.label : m_view.label + QStringLiteral(": ") + m_view.stateText;

    // The lines a box of n lines shows, the most important kept: the state
    // and the counters, then the name on a line of its own, then the
    // message. Each entry: the text, whether it may be cut (the message
    // only), whether it carries the state.
    struct Line
    {
        QString text;
        bool mayCut;
        bool state;
    };
    const auto plan = [&](int n) {
        std::vector<Line> lines;
        const bool message = !m_view.message.isEmpty();
        if (n >= 4 || (n == 3 && !message)) {
            lines = {{m_view.label, false, false}, {m_view.stateText, false, true}};
            if (message && n >= 4)
                lines.push_back({m_view.message, true, false});
        } else {
            lines = {{nameAndState, false, true}};
            if (message && n >= 3)
                lines.push_back({m_view.message, true, false});
        }
        if (n >= 2)
            lines.push_back({counters, false, false});
        return lines;
    };

    // The window's font first, then smaller steps down to the floor, until
    // the state and the counters stand whole.
    std::vector<Line> chosen;
    QFont chosenFont = font();
    for (FontStep& step : FontSteps()) {
        const int n = step.lineHeight > 0 ? inner.height() / step.lineHeight : 0;
        std::vector<Line> lines = plan(n);
        const bool fits = n >= 2 && std::all_of(lines.begin(), lines.end(), [&](const Line& l) {
                              const qreal width = l.state ? BoldWidth(step, l.text)
                                                          : QFontMetricsF(step.plain).horizontalAdvance(l.text);
                              return l.mayCut || width <= inner.width();
                          });
        chosen = std::move(lines);
        chosenFont = step.plain;
        if (fits)
            break;
    }
    // At the floor whatever has room is shown, cut where it must be.
    QFont bold = chosenFont;
    bold.setBold(true);
    const int lineHeight = std::max(QFontMetrics(chosenFont).height(), QFontMetrics(bold).height());
    const int room = lineHeight > 0 ? std::max(inner.height() / lineHeight, 1) : 1;
    if (int(chosen.size()) > room)
        chosen.resize(size_t(room));
    m_font = chosenFont;
    m_lines.clear();
    m_boldLine = -1;
    for (const Line& l : chosen) {
        if (l.text.isEmpty())
            continue;
        if (l.state)
            m_boldLine = int(m_lines.size());
        m_lines << QFontMetrics(l.state ? bold : chosenFont).elidedText(l.text, Qt::ElideRight, inner.width());
    }
    m_laidOut = true;
}

std::vector<SiteBoxWidget::FontStep>& SiteBoxWidget::FontSteps() const
{
    if (m_fontSteps.empty()) {
        for (const qreal points : PointSizes(font())) {
            FontStep step;
            step.plain = font();
            step.plain.setPointSizeF(points);
            step.bold = step.plain;
            step.bold.setBold(true);
            step.lineHeight = std::max(QFontMetrics(step.plain).height(), QFontMetrics(step.bold).height());
            m_fontSteps.push_back(std::move(step));
        }
    }
    return m_fontSteps;
}

qreal SiteBoxWidget::BoldWidth(FontStep& step, const QString& text) const
{
    // A site's name with each state: a handful of texts. A host that sends
    // ever new words only starts the memo afresh.
    constexpr qsizetype kMostKept = 64;
    if (const auto found = step.boldWidths.constFind(text); found != step.boldWidths.cend())
        return *found;
    if (step.boldWidths.size() >= kMostKept)
        step.boldWidths.clear();
    const qreal width = QFontMetricsF(step.bold).horizontalAdvance(text);
    step.boldWidths.insert(text, width);
    return width;
}

void SiteBoxWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, m_view.colour);
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.drawRect(r.adjusted(0, 0, -1, -1));

    const QColor ink = m_view.colour.lightness() < 110 ? Qt::white : Qt::black;
    p.setPen(ink);
    const QStringList& lines = ShownLines();
    QFont bold = m_font;
    bold.setBold(true);
    const int line = std::max(QFontMetrics(m_font).height(), QFontMetrics(bold).height());
    const QRect inner = Inner(r);
    // The lines stand in the middle of the box.
    int y = inner.top() + std::max(0, (inner.height() - line * int(lines.size())) / 2);
    for (int i = 0; i < lines.size(); ++i) {
        p.setFont(i == m_boldLine ? bold : m_font);
        p.drawText(QRect(inner.left(), y, inner.width(), line), Qt::AlignHCenter | Qt::AlignVCenter, lines.at(i));
        y += line;
    }
}
