#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream(stdout) << "Penmoor: the data layers are built; there is no window yet.\n";
    return 0;
}
