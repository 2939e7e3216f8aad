// Grows a heap array of pointers by one entry. Used for the element table,
// the fragment array and a fragment's atom array.
#pragma once

template <class T>
void AddElementToArray(T*** array, int& count, T* element) {
    count += 1;
    T** grown = new T*[count];
    for (int i = 0; i < count - 1; ++i) grown[i] = (*array)[i];
    grown[count - 1] = element;
    if (count != 1) delete[] *array;
    *array = grown;
}
