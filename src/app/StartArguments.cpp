#include "app/StartArguments.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace app {

namespace {

// "scheme:" at the start, as URLs begin; a one-letter scheme would be a
// drive letter, so two letters at least.
bool LooksLikeUrl(const QString& argument) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(argument).hasMatch();
}

struct Named {
    QString path;     // absolute; empty when refused
    QString refusal;  // why not
};

QString NotLocal(const QString& argument) {
    return argument + QStringLiteral("\nこのｺﾝﾋﾟｭｰﾀのﾌｧｲﾙではないため開けません");
}

Named FromArgument(const QString& argument) {
    if (LooksLikeUrl(argument)) {
        const QUrl url(argument);
        if (url.isValid() && url.isLocalFile()) {
            const QString host = url.host();
            if (!host.isEmpty() &&
                host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) != 0)
                return {{}, NotLocal(argument)};
            QUrl withoutHost = url;
            withoutHost.setHost(QString());
            return {QDir::cleanPath(QFileInfo(withoutHost.toLocalFile()).absoluteFilePath()), {}};
        }
        // Any other scheme followed by "//" names a place elsewhere; a name
        // like "notes:2024.bmp" is a file in the working folder.
        if (argument.indexOf(QStringLiteral("://")) == argument.indexOf(u':'))
            return {{}, NotLocal(argument)};
    }
    return {QDir::cleanPath(QFileInfo(argument).absoluteFilePath()), {}};
}

// The options among `arguments` other than help, as the user typed them
// (the parser reports "-ab" as the two names "a" and "b").
QStringList UnknownOptionsAsTyped(const QStringList& arguments) {
    QStringList typed;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QStringLiteral("--")) break;
        if (argument.size() < 2 || !argument.startsWith(u'-')) continue;
        if (argument == QStringLiteral("-h") || argument == QStringLiteral("--help")) continue;
        typed.append(argument);
    }
    return typed;
}

}  // namespace

StartArguments ReadStartArguments(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("画像の一部から鏡映模様やﾀｲﾙを作ります"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("この説明を表示します"));
    parser.addOption(help);
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("開く画像ﾌｧｲﾙ"),
                                 QStringLiteral("[file]"));

    StartArguments start;
    QStringList refusals;
    if (!parser.parse(arguments) && !parser.unknownOptionNames().isEmpty())
        refusals.append(QStringLiteral("知らないｵﾌﾟｼｮﾝを無視しました: ") +
                        UnknownOptionsAsTyped(arguments).join(u' '));
    if (parser.isSet(help)) {
        start.help = parser.helpText();
        return start;
    }
    for (const QString& argument : parser.positionalArguments()) {
        if (argument.isEmpty()) continue;
        const Named named = FromArgument(argument);
        if (named.refusal.isEmpty()) start.file = named.path;
        else refusals.append(named.refusal);
        break;
    }
    start.refusal = refusals.join(u'\n');
    return start;
}

}  // namespace app
