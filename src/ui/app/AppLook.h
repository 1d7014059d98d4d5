#pragma once

#include <QIcon>
#include <QString>

class QApplication;
class QFrame;
class QLabel;
class QWidget;

// The program's look: the Fusion style, one style sheet and the pictures, all from the
// program's resources, and a font that shows Chinese text (Noto Sans CJK, or another CJK font the
// system has).
void ApplyAppLook(QApplication& app);

// A picture of the program's resources by name ("send", "backup", ...).
QIcon AppIcon(const QString& name);

// The caption strip on top of a pane: a small picture and the caption text. Further widgets can
// be added at its right end through its layout.
QFrame* NewPanelCaption(const QString& text, const QString& icon, QWidget* parent);
