#pragma once

class QObject;

namespace kx {
// Sets up the application, creates the main window and runs the event loop.
int RunProgram(int argc, char** argv);

namespace app {
// Errors that reach the event boundary are shown to the user in an error
// message box.
void InstallErrorHandler();
// Checks the settings store before anything reads it. A damaged store is
// reported once, naming the file, and the run goes on with the defaults
// kept in memory; the file is left untouched.
void OpenSettingsStore();
// Loads Qt's own Japanese texts (file dialogs, standard buttons). Returns
// the translator (owned by the application), or nullptr when Qt's
// translations are not installed.
QObject* InstallQtTranslations();
}  // namespace app
}  // namespace kx
