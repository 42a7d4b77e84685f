#include "presentation/screens/browse/movies_tab_model.h"

#include "presentation/screens/browse/browse_source.h"
#include "presentation/screens/browse/sort_choices.h"
#include "services/navigation/routes.h"

#include "core/logging/log.h"
#include "core/qml/root_instance.h"
#include "core/utils/genre_label.h"

#include <QFutureWatcher>
#include <QRegularExpression>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <functional>
#include <vector>

namespace zuvelo {
namespace {

const QString kAll = QStringLiteral("All");

// Sorts by a key computed once per item, not once per comparison.
template <typename Key, typename KeyOf, typename Less>
QList<Channel> sortedBy(const QList<Channel>& items, KeyOf keyOf, Less less)
{
    std::vector<std::pair<Key, qsizetype>> keys;
    keys.reserve(std::size_t(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i)
        keys.emplace_back(keyOf(items[i]), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [&](const auto& a, const auto& b) { return less(a.first, b.first); });
    QList<Channel> sorted;
    sorted.reserve(items.size());
    for (const auto& key : keys)
        sorted.append(items[key.second]);
    return sorted;
}

}  // namespace

MoviesTabModel::MoviesTabModel(QObject* parent) : MoviesTabModel(RootInstance<BrowseSource>::get(), parent) {}

MoviesTabModel::MoviesTabModel(BrowseSource* source, QObject* parent)
    : QObject(parent),
      m_source(source),
      m_grid(QLatin1StringView("/t/p/w500"))
{
    if (m_source)
        connect(m_source, &BrowseSource::changed, this, &MoviesTabModel::onSourceChanged);
    recompute();
}

bool MoviesTabModel::loading() const
{
    return m_source && m_source->isLoading();
}

QString MoviesTabModel::error() const
{
    return m_source ? m_source->error() : QString();
}

QVariantList MoviesTabModel::sortChoices()
{
    static_assert(int(SortOption::year) == 2 && int(SortOption::rating) == 3);
    return sortDialogChoices("common.coming_soon", false);
}

void MoviesTabModel::onSourceChanged()
{
    emit stateChanged();
    const QList<Channel> catalogue = m_source ? m_source->channels() : QList<Channel>();
    // The model notifies for progress and flags too; only a new catalogue is worth a pass.
    if (catalogue.constData() != m_catalogue.constData() || catalogue.size() != m_catalogue.size())
        recompute();
}

void MoviesTabModel::selectGenre(const QString& chip)
{
    const QString genre = chip == kAll ? QString() : chip;
    if (genre == m_selectedGenre)
        return;
    m_selectedGenre = genre;
    emit selectionChanged();
    recompute();
}

void MoviesTabModel::setSortOption(int option)
{
    if (option < int(SortOption::none) || option > int(SortOption::year) || option == int(m_sort))
        return;
    m_sort = SortOption(option);
    emit selectionChanged();
    recompute();
}

void MoviesTabModel::recompute()
{
    m_catalogue = m_source ? m_source->channels() : QList<Channel>();
    const quint64 generation = ++m_generation;
    m_computing = true;
    emit viewChanged();
    auto* watcher = new QFutureWatcher<MoviesView>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation != m_generation)
            return;  // a newer catalogue, genre or order is on its way
        MoviesView view = watcher->result();
        m_movieCount = view.movieCount;
        m_genres = std::move(view.genres);
        m_grid.setChannels(std::move(view.shown));
        ++m_revision;
        m_computing = false;
        qCDebug(lcUi).noquote() << "🎬 MoviesTab:" << m_grid.count() << "of" << m_movieCount << "movies shown";
        emit viewChanged();
    });
    watcher->setFuture(QtConcurrent::run([catalogue = m_catalogue, genre = m_selectedGenre, sort = m_sort] {
        return compute(catalogue, genre, sort);
    }));
}

MoviesView MoviesTabModel::compute(const QList<Channel>& catalogue, const QString& genre, SortOption sort)
{
    const QList<Channel> movies = moviesOf(catalogue);
    MoviesView view;
    view.movieCount = int(movies.size());
    view.genres = genresOf(movies);
    QList<Channel> shown;
    if (genre.isEmpty()) {
        shown = movies;
    } else {
        const QByteArray wanted = genre.toUtf8();
        for (const Channel& movie : movies)
            if (movie.has(ChannelText::group) && movie.groupUtf8() == QUtf8StringView(wanted))
                shown.append(movie);
    }
    view.shown = sortMovies(std::move(shown), sort);
    return view;
}

QList<Channel> MoviesTabModel::moviesOf(const QList<Channel>& catalogue)
{
    QList<Channel> movies;
    for (const Channel& item : catalogue)
        if (item.contentType() == ContentType::vod)
            movies.append(item);
    return movies;
}

QStringList MoviesTabModel::genreLabels() const
{
    QStringList labels;
    labels.reserve(m_genres.size());
    for (const QString& genre : m_genres)
        labels.append(genreLabel(genre));
    return labels;
}

QStringList MoviesTabModel::genresOf(const QList<Channel>& movies)
{
    QSet<QByteArray> seen;
    QStringList genres;
    for (const Channel& movie : movies) {
        const QUtf8StringView group = movie.groupUtf8();
        if (group.isEmpty())
            continue;
        QByteArray bytes(group.data(), group.size());
        if (!seen.contains(bytes)) {
            genres.append(QString::fromUtf8(bytes));
            seen.insert(std::move(bytes));
        }
    }
    std::sort(genres.begin(), genres.end());  // QString's order is code-unit order
    genres.prepend(kAll);
    return genres;
}

std::optional<int> MoviesTabModel::extractYear(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("\\((\\d{4})\\)"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toInt();
}

QList<Channel> MoviesTabModel::sortMovies(QList<Channel> movies, SortOption option)
{
    switch (option) {
    case SortOption::alphabetical:
        return sortedBy<QString>(
            movies, [](const Channel& c) { return c.name().toLower(); }, std::less<QString>());
    case SortOption::year:
        // No year sorts last; -1 stands for it below every real year.
        return sortedBy<int>(
            movies, [](const Channel& c) { return extractYear(c.name()).value_or(-1); }, std::greater<int>());
    case SortOption::none:
    case SortOption::rating:
        break;
    }
    return movies;
}

void MoviesTabModel::refresh()
{
    if (m_source)
        m_source->smartLoadUserContent(true);
}

void MoviesTabModel::pullRefresh()
{
    if (!m_source || m_refreshing)
        return;
    m_refreshing = true;
    emit refreshingChanged();
    QPointer<MoviesTabModel> self(this);
    QPointer<BrowseSource> source(m_source);
    [](QPointer<MoviesTabModel> self, QPointer<BrowseSource> source) -> QCoro::Task<> {
        co_await source->smartLoadUserContent(true);
        if (!self)
            co_return;
        self->m_refreshing = false;
        emit self->refreshingChanged();
    }(self, source);
}

QVariantMap MoviesTabModel::cardAt(int index) const
{
    if (index < 0 || index >= m_grid.count())
        return {};
    const Channel& movie = m_grid.channels()[index];
    return {{"name", movie.name()},
            {"image", m_grid.imageOf(movie)},
            {"group", movie.group().value_or(QString())}};
}

void MoviesTabModel::openMovie(int index)
{
    const QVariant movie = m_grid.channelAt(index);
    if (!movie.isValid() || !m_source)
        return;
    qCDebug(lcUi).noquote() << "▶️ MoviesTab: playing" << movie.value<Channel>().name();
    m_source->push(QString::fromLatin1(Routes::player), movie);
}

void MoviesTabModel::openSearch()
{
    if (m_source)
        m_source->push(QString::fromLatin1(Routes::search));
}

}  // namespace zuvelo
