#pragma once

#include <QObject>
#include <initializer_list>

namespace Zozodadi {

// Hands `objects`, made on the calling thread, to the application's thread,
// whose event loop runs the models: there their timers fire, and the queued
// calls and network completions addressed to them arrive. Left on a worker
// thread, that work would wait for a loop that ends with the worker. Nothing
// moves while no application object exists.
void toApplicationThread(std::initializer_list<QObject*> objects);

} // namespace Zozodadi
