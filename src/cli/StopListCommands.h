#pragma once

#include <QStringList>
#include <QTextStream>

// True when the command line's command is "stoplist" (it has a command line of its own).
bool IsStopListCommand(const QStringList& arguments);

// "stoplist add|remove|import|list|export": keeps the stop list of the data folder's database.
//   velmora-cli stoplist add 号码... [--reason 原因]
//   velmora-cli stoplist remove 号码...
//   velmora-cli stoplist import 文件 [--sheet 序号] [--column F1] [--reason 原因]
//   velmora-cli stoplist list [--search 文字]
//   velmora-cli stoplist export 文件
// with [--data-dir DIR]. Exit code 0 when done, 2 for a mistake of the command line, a file or
// the database (the list is then unchanged).
int RunStopListCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);

QString StopListUsage();
