/*
 * MessageTreeModel: one of the results window's message trees (Grouped,
 * Accessibility, Styles): category nodes at level 0 with their messages
 * below them at level 1. A node shows an image and plain text (a category
 * name in bold); message nodes carry their message. The tree is shown fully
 * expanded, so the "absolute index" of a node is its place in the list of
 * all nodes, each category followed by its messages.
 */
#pragma once

#include <QAbstractItemModel>
#include <QIcon>
#include <QString>
#include <QVector>

#include <vector>

class fileinfoclass;
class msginfoclass;

class MessageTreeModel : public QAbstractItemModel {
public:
    struct Node {
        QString text;
        int image = -1;
        msginfoclass *message = nullptr;
    };
    struct Category {
        Node node;
        bool bold = true;
        std::vector<Node> children;
    };

    explicit MessageTreeModel(QObject *parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // Replaces every node (one reset of the views).
    void setCategories(std::vector<Category> categories);
    void clear() { setCategories({}); }
    const std::vector<Category> &categories() const { return m_categories; }

    // The message of a node (null for categories).
    msginfoclass *messageAt(const QModelIndex &index) const;
    // 0 for a category node, 1 for a message node, -1 for none.
    int level(const QModelIndex &index) const;
    // Absolute indexes (see above).
    int nodeCount() const;
    int absoluteIndex(const QModelIndex &index) const;
    QModelIndex indexAt(int absolute) const;

    fileinfoclass *tag() const { return m_tag; }
    void setTag(fileinfoclass *doc) { m_tag = doc; }
    void setImages(QVector<QIcon> images) { m_images = std::move(images); }

private:
    std::vector<Category> m_categories;
    QVector<QIcon> m_images;
    fileinfoclass *m_tag = nullptr;
};
