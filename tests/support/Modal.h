#pragma once
// Window tests: act on a modal window (message box, preview, print dialog) once it opens, from
// the event loop that its exec() runs.
#include <QWidget>
#include <functional>

// Runs f on the next modal window that opens, looking every 10 ms, at most tentativas times.
void quandoModal(std::function<void(QWidget*)> f, int tentativas = 200);
