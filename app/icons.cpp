#include "app/icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace {

// Draws an SVG drawing for each size asked for. QIcon asks for the size in device pixels
// (24 x 24 at 200 % is 48 x 48), so no pixmap is ever scaled up.
class SvgIconEngine : public QIconEngine {
 public:
  explicit SvgIconEngine(const QString& path) : m_path(path) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode /*mode*/,
             QIcon::State /*state*/) override {
    QSvgRenderer(m_path).render(painter, rect);
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(&painter, pixmap.rect(), mode, state);
    return pixmap;
  }

  QIconEngine* clone() const override { return new SvgIconEngine(m_path); }

 private:
  QString m_path;
};

}  // namespace

QIcon programIcon() { return QIcon(new SvgIconEngine(QStringLiteral(":/icons/korvex.svg"))); }

QIcon plusIcon() { return QIcon(new SvgIconEngine(QStringLiteral(":/icons/plus.svg"))); }
