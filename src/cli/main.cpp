#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    err << "usage: vellumix-batch PROJECT.vlmx\n";
    return 2;
}
