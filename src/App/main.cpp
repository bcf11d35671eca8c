/*
 * Runs the application and passes its exit status to Zozodadi::endProcess.
 */
#include "App/ZozodadiApp.h"
#include "Libraries/ProcessEnd.h"

int main(int argc, char** argv)
{
    Zozodadi::endProcess(Zozodadi::ZozodadiApp::run(argc, argv));
}
