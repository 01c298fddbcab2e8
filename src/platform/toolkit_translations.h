#pragma once

class QCoreApplication;

// Loads the toolkit's own Chinese texts, so that its dialogs (the file dialogs, their
// questions, the buttons of the exit question) read 确定, 取消, 打开, 保存 ... like the rest of
// the program. Looks beside the program first (the Windows package ships a "translations"
// folder there), then where the toolkit keeps its translations. Without them, the toolkit's
// texts stay English.
void install_toolkit_translations(QCoreApplication &application);
