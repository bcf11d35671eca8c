#include "Services/TokenKeychain.h"

#include <QCoreApplication>
#include <cstdio>

using namespace Zozodadi;

// Stores the application's access code in the keyring of the session it runs
// in: the program tests start the application against a keyring of their
// own that holds the code given here. Given "--read" instead of a code, it
// writes the code the keyring holds on standard output, so that a test can
// tell what a run of the application left there.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    if (qstrcmp(argv[1], "--read") == 0) {
        const std::optional<QString> code = TokenKeychain().read();
        if (!code)
            return 1;
        std::fputs(qPrintable(*code + u'\n'), stdout);
        return 0;
    }
    return TokenKeychain().write(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
