// The generator's singly linked list. The object a caller holds is the head
// node, so a list is never empty; positions count from the head (0). The list
// never owns the values it holds.
#pragma once
#include "ObjectPool.h"

template <class T>
class MyList {
public:
    explicit MyList(T v) : value(v), next(nullptr) {}
    virtual ~MyList() {
        // Destroy the tail iteratively so long lists do not recurse.
        MyList* node = next;
        next = nullptr;
        while (node != nullptr) {
            MyList* following = node->next;
            node->next = nullptr;
            delete node;
            node = following;
        }
    }
    MyList(const MyList&) = delete;
    QV_POOLED(MyList)
    MyList& operator=(const MyList&) = delete;

    // Inserts v right after the head (position 1).
    void add(T v) { next = new MyList(v, next); }

    // Inserts v so that it takes position i; a short list gets it appended.
    void add(T v, int i) {
        MyList* node = this;
        for (int step = 1; step < i && node->next != nullptr; ++step) node = node->next;
        node->next = new MyList(v, node->next);
    }

    // Stores v at position i (the last node when the list is shorter) and
    // returns the value it held.
    T replace(T v, int i) {
        MyList* node = this;
        for (int step = 0; step < i && node->next != nullptr; ++step) node = node->next;
        T old = node->value;
        node->value = v;
        return old;
    }

    // Unlinks the node at position i (1 or more) and returns its value; T()
    // when there is no such node.
    T erase(int i) {
        if (i < 1) i = 1;
        MyList* before = this;
        for (int step = 1; step < i; ++step) {
            if (before->next == nullptr) return T();
            before = before->next;
        }
        MyList* victim = before->next;
        if (victim == nullptr) return T();
        before->next = victim->next;
        victim->next = nullptr;
        T v = victim->value;
        delete victim;
        return v;
    }
    T erase() { return erase(1); }

    T get(int i) const {
        const MyList* node = this;
        for (int step = 0; step < i; ++step) {
            node = node->next;
            if (node == nullptr) return T();
        }
        return node->value;
    }
    T get() const { return get(1); }

    MyList* Next() const { return next; }
    T& Value() { return value; }

protected:
    MyList(T v, MyList* n) : value(v), next(n) {}
    T value;
    MyList* next;
};
