#pragma once

#include <chrono>

namespace Zozodadi::KeyringSession {

// The keyring's first question of a process costs more than its answer:
// QtKeychain loads the Secret Service library (and GIO with it) when its
// first job starts, and that library then connects to the session bus and
// opens an encrypted session with the keyring, round trip after round trip,
// before it searches for the item. Asked by the model while the window is
// built, the access code came in the middle of the first paint, and the
// open notebook's page only in a paint after it. Started at the program's
// first line, this loads the library and opens, on a thread of its own
// beside the application object's making, the session its password
// functions share (those QtKeychain calls), so that the model's read only
// searches and fetches. It is left alone where QtKeychain
// would ask KWallet instead, so that no other keyring is started for
// nothing; where the library is missing or the keyring does not answer,
// the read that follows meets that as it did before.
void openInBackground();

// Waits at most `limit` for the session being opened in the background, on
// the thread that is about to ask the keyring: the library publishes its
// shared session only once it is open, and a question asked meanwhile
// opens one of its own, key exchange and all, beside it. Returns at once
// when none is being opened or it is open.
void waitUntilOpen(std::chrono::milliseconds limit);

} // namespace Zozodadi::KeyringSession
