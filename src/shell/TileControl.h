#pragma once

#include <QAbstractButton>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QStringList>
#include <functional>

class QBoxLayout;
class QGridLayout;
class QLabel;
class QStackedWidget;
class QTabBar;
class QTimer;
class QToolButton;
class QVBoxLayout;

// Tile sizes in cells of the tile grid: regular 1 × 1, large 2 × 1, extra large 2 × 2; a tile may be
// made taller by giving its number of rows.
enum class TileSize { Regular, Large, ExtraLarge };
QSize TileSpan(TileSize size, int rows = 0);

// Places tiles of the given spans, in order, into a group of the given height: column by column,
// each at the first free cell where it fits. Returns the top-left cell of each.
QList<QPoint> PackTiles(const QList<QSize>& spans, int groupRows);

struct TileDef {
    QString name;    // e.g. "tileItemInput"
    QString caption; // what the tile is for (drawn on its face; also its accessible name)
    TileSize size = TileSize::Regular;
    int rows = 0; // 0: as the size gives
    int tag = 0;
    QColor color;
};

// One tile: its face is a picture (or a sequence of pictures that it shows in turn), with an
// optional text over it.
class TileWidget : public QAbstractButton {
    Q_OBJECT
public:
    TileWidget(const TileDef& def, QWidget* parent = nullptr);
    const TileDef& def() const { return m_def; }
    QSize span() const { return TileSpan(m_def.size, m_def.rows); }
    void setGlyph(const QPixmap& glyph);
    // Animation frames, one every intervalMs.
    void setFrames(const QList<QPixmap>& frames, int intervalMs);
    int frameCount() const { return int(m_frames.size()); }
    int currentFrame() const { return m_frame; }
    int frameInterval() const;
    void showNextFrame();
    void setOverlayText(const QString& text) { m_overlay = text; }
    QString overlayText() const { return m_overlay; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TileDef m_def;
    QList<QPixmap> m_frames;
    int m_frame = 0;
    QString m_overlay;
    QTimer* m_timer = nullptr;
};

// A tile start screen: title, an action bar on the top right, one group of tiles, and detail pages
// with a detail bar (back button, tabs of the details that show one, caption).
class TileControl : public QWidget {
    Q_OBJECT
public:
    static constexpr int CellSize = 150;
    static constexpr int CellGap = 10;
    static constexpr int GroupRows = 4;

    explicit TileControl(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    // An item of the top action bar, right-aligned.
    QToolButton* addActionItem(const QString& caption, const QString& objectName);

    TileWidget* addTile(const TileDef& def);
    TileWidget* tile(const QString& name) const { return m_tiles.value(name); }
    QStringList tileNames() const { return m_order; } // group order
    void setTileVisible(const QString& name, bool visible);
    bool isTileShown(const QString& name) const;
    QPoint tileCell(const QString& name) const { return m_cells.value(name, QPoint(-1, -1)); }

    void setDetail(const QString& name, const QString& caption, QWidget* control, bool tabShown);
    void setDetailControl(const QString& name, QWidget* control);
    QWidget* detailControl(const QString& name) const;
    QString detailCaption(const QString& name) const;
    bool detailTabShown(const QString& name) const;
    QStringList detailTabs() const; // the detail bar's tabs, in tile order

    // Opens the tile's detail page, putting its control back into the page if it was taken out.
    void openDetail(const QString& name);
    void closeDetail();
    QString openDetailName() const { return m_open; }
    bool isDetailOpen() const { return !m_open.isEmpty(); }
    QWidget* detailHost() const { return m_detailHost; }

    // Called directly, so that an error reaches the caller's event and the general error display.
    std::function<void(const QString& name)> onTileClicked;
    std::function<void(const QString& name)> onDetailOpened;
    std::function<void(const QString& name)> onDetailClosed;

private:
    struct Detail {
        QString caption;
        QWidget* control = nullptr;
        bool tabShown = false;
    };
    void relayoutTiles();
    void rebuildTabs();

    QStackedWidget* m_stack;
    QWidget* m_tilesPage;
    QLabel* m_title;
    QBoxLayout* m_actionBar;
    QWidget* m_group;
    QGridLayout* m_grid;
    QWidget* m_detailPage;
    QTabBar* m_detailTabs;
    QLabel* m_detailCaption;
    QWidget* m_detailHost;
    QVBoxLayout* m_detailLayout;
    QHash<QString, TileWidget*> m_tiles;
    QHash<QString, QPoint> m_cells;
    QHash<QString, Detail> m_details;
    QStringList m_order;
    QString m_open;
    bool m_updatingTabs = false;
};
