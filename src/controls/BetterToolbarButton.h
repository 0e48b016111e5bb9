// BetterToolbarButton: a toolbar item with a light and a dark icon and a label. Update shows
// the icon of the current appearance and the label either as the caption or as the tool tip,
// never both. ButtonStyle is the item kind: 0 push button, 1 separator, 3 button with a
// drop-down menu, 5 fixed space, 6 flexible space. CreateIcon makes both icons from one
// glyph picture (black on white): one flat colour whose opacity follows the glyph. Icons are
// the program's shared ones (IconSet): every window's button of a glyph holds the same pictures.
//
//   auto* b = new BetterToolbarButton(QStringLiteral("PortMenu"), window);
//   b->Label = QStringLiteral("Port Actions");
//   b->setGlyph(Resources::_x_icon_port_commands());   // icons made when first shown
//
// With a glyph, the icon of an appearance (LightIcon or DarkIcon) is made from it when the
// button first needs it in that appearance; icons set directly are used as they are.
#pragma once

#include "controls/Picture.h"

#include <QAction>

class BetterToolbarButton : public QAction {
    Q_OBJECT
public:
    explicit BetterToolbarButton(const QString& name, QObject* parent = nullptr);

    PicturePtr DarkIcon;
    PicturePtr LightIcon;
    QString Label;

    QString Name() const { return objectName(); }
    int ButtonStyle() const { return m_style; }
    void setButtonStyle(int code);
    QString Caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }
    // The tool tip; empty means none (not the caption).
    QString HelpTag() const { return m_helpTag; }
    void setHelpTag(const QString& tip);
    // The picture shown now; null for none.
    PicturePtr Icon() const { return m_icon; }
    void setIcon(const PicturePtr& icon);

    virtual void Update(bool showLabels);

    PicturePtr Glyph() const { return m_glyph; }
    void setGlyph(const PicturePtr& glyph) { m_glyph = glyph; }
    // DarkIcon in the dark appearance, else LightIcon; made from the glyph when missing.
    PicturePtr appearanceIcon();

    static PicturePtr CreateIcon(const PicturePtr& picture, bool dark);

private:
    int m_style = 0;
    QString m_helpTag;
    PicturePtr m_icon;
    PicturePtr m_glyph;
};
