#pragma once

class MainWindowRegistry;

// Registers the contact book with the main window: it is docked from "通讯录管理" and the
// toolbar's "新建联系", and its "发送列表" runs the navigation entry "通讯录发送".
void RegisterContactWindows(MainWindowRegistry& registry);
