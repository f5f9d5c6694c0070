#pragma once
// An ordered list of (display text, object) entries that keeps duplicates in insertion order.
// Objects are shared so that a holder outlives a reload of the list.
#include <QString>
#include <memory>
#include <vector>

template <class T>
class TObjList {
public:
    struct Item {
        QString key;
        std::shared_ptr<T> obj;
    };

    int count() const { return int(items_.size()); }
    bool isEmpty() const { return items_.empty(); }
    const QString &key(int i) const { return items_[size_t(i)].key; }
    // May be null: such entries are skipped by every walk.
    T *object(int i) const { return items_[size_t(i)].obj.get(); }
    std::shared_ptr<T> shared(int i) const { return items_[size_t(i)].obj; }

    void add(QString key, std::shared_ptr<T> obj) { items_.push_back({std::move(key), std::move(obj)}); }
    void add(const QString &key, T value) { add(key, std::make_shared<T>(std::move(value))); }
    void clear() { items_.clear(); }
    void reserve(int n) { items_.reserve(size_t(n)); }
    // Drops the entries from position n on (what a failed step added).
    void truncate(int n) { items_.erase(items_.begin() + n, items_.end()); }

    int indexOf(const QString &key) const
    {
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i].key == key)
                return int(i);
        return -1;
    }

    const std::vector<Item> &items() const { return items_; }

private:
    std::vector<Item> items_;
};
