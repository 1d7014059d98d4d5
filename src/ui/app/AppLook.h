#pragma once

#include <QIcon>
#include <QString>

class QApplication;
class QCoreApplication;
class QTranslator;
class QFrame;
class QLabel;
class QWidget;

// The program's look: the Fusion style, one style sheet and the pictures, all from the
// program's resources, and a font that shows Chinese text (Noto Sans CJK, or another CJK font the
// system has).
void ApplyAppLook(QApplication& app);

// Qt's own texts (file dialogs, standard buttons, context menus) in Chinese, from Qt's
// translations (qt6-translations-l10n). Returns the installed translator, owned by app, or null
// when the translations are not installed (the dialogs then stay in English).
QTranslator* InstallQtTranslations(QCoreApplication& app);

// Registers the program's resources (style sheet, pictures, the user guide); done once, by the
// functions here that need them and by anyone reading ":/velmora/..." directly.
void InitLookResources();

// A picture of the program's resources by name ("send", "backup", ...).
QIcon AppIcon(const QString& name);

// The caption strip on top of a pane: a small picture and the caption text. Further widgets can
// be added at its right end through its layout.
QFrame* NewPanelCaption(const QString& text, const QString& icon, QWidget* parent);
