/*
 * Builds the movies tab's view, which is the movie count, the genre chips and the filtered and
 * sorted grid, from the source's catalogue. A change of catalogue, genre or order calls recompute,
 * which hands copies of the inputs to a worker thread and publishes the result back on the model's
 * own thread. A generation number lets only the latest request publish, and until then the
 * previous view stays in place. Without a source the model works on an empty catalogue, and its
 * loads and navigation do nothing.
 */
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
#include <cstring>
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
    // Stable, so items with equal keys, such as two films of one year, keep their catalogue order.
    std::stable_sort(keys.begin(), keys.end(),
                     [&](const auto& a, const auto& b) { return less(a.first, b.first); });
    QList<Channel> sorted;
    sorted.reserve(items.size());
    for (const auto& key : keys)
        sorted.append(items[key.second]);
    return sorted;
}

// A to Z: by the lower-cased name, in code-unit order, equal names in their order. The lower-cased
// names go into one buffer, their code units stored big end first so that a byte compare orders
// them as code units, and each key carries its first four code units in a number, on which most
// comparisons end: no string per item to allocate, and none to chase.
QList<Channel> sortedByLowerName(const QList<Channel>& items)
{
    struct Key {
        // "Abcde" gives 0x0061006200630064 and "ab" gives 0x0061006200000000, so "ab" comes first
        // on this number alone.
        std::uint64_t head;  // the first four code units, big end first, zeros past the end
        // An offset, not a pointer, because the buffer may move while names are still being added.
        std::size_t at;      // where the name's bytes start in the buffer
        std::uint32_t units;
        std::uint32_t index;
    };
    std::vector<unsigned char> bytes;
    std::size_t total = 0;
    for (const Channel& item : items)
        total += std::size_t(item.nameUtf8().size());
    bytes.reserve(2 * total);  // a code unit per UTF-8 byte at most, unless lower-casing adds some
    const auto append = [&bytes](char16_t unit) {
        bytes.push_back(static_cast<unsigned char>(unit >> 8));
        bytes.push_back(static_cast<unsigned char>(unit & 0xff));
    };
    std::vector<Key> keys;
    keys.reserve(std::size_t(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i) {
        const std::size_t at = bytes.size();
        const QUtf8StringView name = items[i].nameUtf8();
        if (std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) == 0; })) {
            // ASCII lower-cases alone; no decoding needed.
            for (const char c : name)
                append(char16_t(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
        } else {
            // Lower-casing can change the length, so the units are counted from the buffer
            // afterwards and not taken from the name.
            for (const QChar c : QString::fromUtf8(name).toLower())
                append(c.unicode());
        }
        const std::size_t units = (bytes.size() - at) / 2;
        std::uint64_t head = 0;
        // The zero padding keeps a name shorter than four units from reading past the buffer's
        // end. An empty name gets head 0 and sorts first.
        for (std::size_t k = 0; k < 8; ++k)
            head = head << 8 | (k < 2 * units ? bytes[at + k] : 0);
        keys.push_back(Key{head, at, std::uint32_t(units), std::uint32_t(i)});
    }
    // Taken only now that the buffer has stopped growing; an earlier pointer could be left
    // dangling.
    const unsigned char* const base = bytes.data();
    std::sort(keys.begin(), keys.end(), [base](const Key& a, const Key& b) {
        if (a.head != b.head)
            return a.head < b.head;
        // Equal heads: the first four code units of both agree, as far as either goes.
        if (const std::uint32_t common = std::min(a.units, b.units); common > 4) {
            // Skips the 8 bytes already compared through the heads. For "abcde" and "abcdz" the
            // common length is 5, so 2 bytes are compared, 00 65 against 00 7a, and "abcde" comes
            // first.
            const int order = std::memcmp(base + a.at + 8, base + b.at + 8, 2 * std::size_t(common - 4));
            if (order != 0)
                return order < 0;
        }
        // One name is now a prefix of the other or both are equal: "abcd" precedes "abcde" by
        // length, and equal names fall back to their index. That last step gives std::sort the
        // result of a stable sort.
        return a.units != b.units ? a.units < b.units : a.index < b.index;
    });
    QList<Channel> sorted;
    sorted.reserve(items.size());
    for (const Key& key : keys)
        sorted.append(items[qsizetype(key.index)]);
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
    // Starts the first pass without waiting for a change signal, since the source may already hold
    // a catalogue.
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
    // The choices leave this class as plain numbers and return through setSortOption, so
    // renumbering the enum has to stop the build.
    static_assert(int(SortOption::year) == 2 && int(SortOption::rating) == 3);
    return sortDialogChoices("common.coming_soon", false);
}

void MoviesTabModel::onSourceChanged()
{
    emit stateChanged();
    // Compares buffers, not contents. m_catalogue shares the list it was given, which keeps that
    // buffer alive and makes a write to the source's list move to a new one, so an equal address
    // and size mean the same catalogue.
    const QList<Channel> catalogue = m_source ? m_source->channels() : QList<Channel>();
    // The model notifies for progress and flags too; only a new catalogue is worth a pass.
    if (catalogue.constData() != m_catalogue.constData() || catalogue.size() != m_catalogue.size())
        recompute();
}

void MoviesTabModel::selectGenre(const QString& chip)
{
    // An empty genre stands for no filter, so the "All" chip is stored as an empty string.
    const QString genre = chip == kAll ? QString() : chip;
    if (genre == m_selectedGenre)
        return;
    m_selectedGenre = genre;
    emit selectionChanged();
    recompute();
}

void MoviesTabModel::setSortOption(int option)
{
    // Rating is 3, above year at 2, so it is refused here along with numbers outside the enum.
    if (option < int(SortOption::none) || option > int(SortOption::year) || option == int(m_sort))
        return;
    m_sort = SortOption(option);
    emit selectionChanged();
    recompute();
}

void MoviesTabModel::recompute()
{
    m_catalogue = m_source ? m_source->channels() : QList<Channel>();
    // If a genre is picked while pass 4 runs, pass 5 starts; when 4 finishes, 4 differs from 5 and
    // its result is dropped. The old pass is not cancelled.
    const quint64 generation = ++m_generation;
    m_computing = true;
    emit viewChanged();
    auto* watcher = new QFutureWatcher<MoviesView>(this);
    // Connected before setFuture, so a pass that finishes quickly cannot be missed.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation != m_generation)
            return;  // a newer catalogue, genre or order is on its way
        MoviesView view = watcher->result();
        m_movieCount = view.movieCount;
        m_genres = std::move(view.genres);
        m_grid.setChannels(std::move(view.shown));
        // Counts published views, whereas m_generation counts started passes.
        ++m_revision;
        m_computing = false;
        qCDebug(lcUi).noquote() << "🎬 MoviesTab:" << m_grid.count() << "of" << m_movieCount << "movies shown";
        emit viewChanged();
    });
    // Captures copies and not this object, so the worker shares no members with the model. The
    // list copy is cheap because QList shares its data.
    watcher->setFuture(QtConcurrent::run([catalogue = m_catalogue, genre = m_selectedGenre, sort = m_sort] {
        return compute(catalogue, genre, sort);
    }));
}

MoviesView MoviesTabModel::compute(const QList<Channel>& catalogue, const QString& genre, SortOption sort)
{
    const QList<Channel> movies = moviesOf(catalogue);
    MoviesView view;
    // Count and genres come from all movies, before the genre filter, so picking one chip does not
    // make the others vanish.
    view.movieCount = int(movies.size());
    view.genres = genresOf(movies);
    QList<Channel> shown;
    if (genre.isEmpty()) {
        shown = movies;
    } else {
        // Converted once, so that each movie is matched on its stored UTF-8 bytes without decoding
        // its group.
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

// Labels keep the order and length of m_genres, so an index means the same entry in both.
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
        // Duplicates are found on the raw bytes, and only the first of each group is decoded.
        // Groups Drama, empty, Action, Drama give All, Action, Drama.
        QByteArray bytes(group.data(), group.size());
        if (!seen.contains(bytes)) {
            genres.append(QString::fromUtf8(bytes));
            seen.insert(std::move(bytes));
        }
    }
    std::sort(genres.begin(), genres.end());  // QString's order is code-unit order
    // Added after the sort, which would otherwise place it among the genres.
    genres.prepend(kAll);
    return genres;
}

std::optional<int> MoviesTabModel::extractYear(const QString& name)
{
    // Takes the first four digits in brackets: "Heat (1995)" gives 1995, while "Heat 1995" gives
    // none. The static pattern is built once, even if two workers arrive together.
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
        return sortedByLowerName(movies);
    case SortOption::year:
        // No year sorts last; -1 stands for it below every real year.
        return sortedBy<int>(
            movies, [](const Channel& c) { return extractYear(c.name()).value_or(-1); }, std::greater<int>());
    case SortOption::none:
    case SortOption::rating:
        // Both orders leave the list as it came, in catalogue order.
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
    // Set before the coroutine starts: a load that ends without suspending clears the flag at
    // once, and setting it afterwards would leave it stuck.
    m_refreshing = true;
    emit refreshingChanged();
    QPointer<MoviesTabModel> self(this);
    QPointer<BrowseSource> source(m_source);
    // The pointers are parameters, not captures: captures live in the lambda object, which is gone
    // after this statement, while parameters stay in the coroutine's frame.
    [](QPointer<MoviesTabModel> self, QPointer<BrowseSource> source) -> QCoro::Task<> {
        co_await source->smartLoadUserContent(true);
        // The model may be destroyed during the load; the guarded pointer is then null.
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
    // An index without a movie gives an invalid value, which ends the call before any navigation.
    const QVariant movie = m_grid.channelAt(index);
    if (!movie.isValid() || !m_source)
        return;
    qCDebug(lcUi).noquote() << "▶️ MoviesTab: playing" << movie.value<Channel>().name();
    // The channel itself travels as the route's extra value, so the player route needs no index
    // into this grid.
    m_source->push(QString::fromLatin1(Routes::player), movie);
}

void MoviesTabModel::openSearch()
{
    if (m_source)
        m_source->push(QString::fromLatin1(Routes::search));
}

}  // namespace zuvelo
