#include "App/ZozodadiApp.h"

int main(int argc, char** argv)
{
    return Zozodadi::ZozodadiApp::run(argc, argv);
}
