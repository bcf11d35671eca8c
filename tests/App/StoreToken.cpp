#include "Services/TokenKeychain.h"

#include <QCoreApplication>

// Stores the application's access code in the keyring of the session it runs
// in: the program tests start the application against a keyring of their
// own that holds the code given here.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    return TokenKeychain().write(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
