/*
 * Turns Python argument objects into C++ values for the Gurobi binding: text, single characters,
 * reals, unsigned and 32-bit integers, and variable indices, alone or as sequences. Each converter
 * tries cheap routes first (an exact int or float, a NumPy scalar, a numeric buffer read in place)
 * and falls back to Python's own conversion protocols. Failures go through fail, which puts
 * describe(arg) before the detail, so a message names the function, the argument and the item.
 * Variable indices pass through the same is_variable_index and refuse_variable_index pair on the
 * quick routes, and the slow route gives the same messages.
 */
#include "convert.hpp"

#if PY_VERSION_HEX < 0x030B0000
#include <longintrepr.h>
#endif

#include <algorithm>
#include <limits>
#include <string>
#include <type_traits>

#include "buffer_input.hpp"
#include "kesto_core/large_blocks.hpp"
#include "kesto_solver_gurobi/wrapper/wrapper.hpp"
#include "numpy_scalars.hpp"

namespace velkin {

// Shared by convert_unsigned and refuse_variable_index, so a negative value reads the same
// whichever route refused it.
const char* const kNegativeDetail = "must not be negative";

namespace {

// Gurobi's index limit, as the backend states it.
constexpr std::uint64_t kMaxGrbIndex = kesto::gurobi::kMaxIndex;

// Checked before PyNumber_Index so that an object without __index__ gets this module's TypeError
// wording rather than Python's.
bool has_index(PyObject* object) { return PyLong_Check(object) || PyIndex_Check(object); }

// The value of an exact int of at most one digit, read without a call.
bool small_int_value(PyObject* object, long long& value) {
#if PY_VERSION_HEX >= 0x030C0000
  auto* number = reinterpret_cast<PyLongObject*>(object);
  // On newer Pythons a compact int holds its value inline; larger ones return false and are read
  // by the caller's fallback.
  if (!PyUnstable_Long_IsCompact(number)) return false;
  value = PyUnstable_Long_CompactValue(number);
#else
  // Py_SIZE of an old-style int is its signed digit count, so -1, 0 or 1 means at most one digit;
  // the value is the sign times digit 0. For example, size -1 with digit 5 gives -5, and size 0
  // gives 0 whatever the digit holds.
  const Py_ssize_t digits = Py_SIZE(object);
  if (digits < -1 || digits > 1) return false;
  value = digits * static_cast<long long>(reinterpret_cast<PyLongObject*>(object)->ob_digit[0]);
#endif
  return true;
}

// The value of an exact int, false when it does not fit a long long. Indices
// are nearly always ints of one digit, read without a call.
bool exact_int_value(PyObject* object, long long& value) {
  if (small_int_value(object, value)) return true;
  int overflow = 0;
  // Out-of-range ints set `overflow` instead of raising, so a false return leaves no exception
  // set.
  value = PyLong_AsLongLongAndOverflow(object, &overflow);
  return overflow == 0;
}

// Accepts what PyFloat_AsDouble accepts, checked first so that other types are refused with this
// module's message.
bool has_real(PyObject* object) {
  PyNumberMethods* number = Py_TYPE(object)->tp_as_number;
  return PyFloat_Check(object) || PyLong_Check(object) ||
         (number != nullptr && (number->nb_float != nullptr || number->nb_index != nullptr));
}

// The exception being raised, taken out of the error indicator.
PyRef take_raised() {
#if PY_VERSION_HEX >= 0x030C0000
  return PyRef::steal(PyErr_GetRaisedException());
#else
  // Fetched, normalised and given its traceback, so the result is an exception instance like the
  // newer call returns; the type and traceback references are dropped, and the value's reference
  // moves into the PyRef.
  PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
  PyErr_Fetch(&type, &value, &traceback);
  PyErr_NormalizeException(&type, &value, &traceback);
  if (traceback != nullptr && value != nullptr) PyException_SetTraceback(value, traceback);
  Py_XDECREF(type);
  Py_XDECREF(traceback);
  return PyRef::steal(value);
#endif
}

// A TypeError, ValueError or OverflowError raised by the object's own
// conversion (NumPy's "only 0-dimensional arrays can be converted to Python
// scalars" for an array item) is raised again with the same type and
// "<describe(arg)>: " before its message; any other exception passes as it
// is. Returns false.
bool name_conversion_error(const Arg& arg) {
  // Always returns false, so callers can write `return ok || name_conversion_error(arg)`.
  PyObject* type = PyErr_Occurred();
  if (type != PyExc_TypeError && type != PyExc_ValueError && type != PyExc_OverflowError) return false;
  PyRef raised = take_raised();
  PyRef text = PyRef::steal(raised ? PyObject_Str(raised.get()) : nullptr);
  const char* message = text ? PyUnicode_AsUTF8(text.get()) : nullptr;
  // When the message cannot be taken as text, the attempt's own error is cleared and the original
  // exception is raised unchanged.
  if (message == nullptr) {
    PyErr_Clear();
    PyErr_SetObject(type, raised.get());
    return false;
  }
  PyErr_SetString(type, (describe(arg) + ": " + message).c_str());
  return false;
}

// The int behind an index-like object, as a new reference.
PyRef index_value(PyObject* object, const Arg& arg) {
  // Borrowed for an exact int, so the caller holds a reference on either path; PyNumber_Index
  // returns a new one.
  if (PyLong_CheckExact(object)) return PyRef::borrow(object);
  if (!has_index(object)) {
    fail(PyExc_TypeError, arg, "must be int, not " + type_name(object));
    return PyRef();
  }
  PyRef value = PyRef::steal(PyNumber_Index(object));
  if (!value) name_conversion_error(arg);
  return value;
}

}  // namespace

std::string type_name(PyObject* object) { return Py_TYPE(object)->tp_name; }

// Arg{"add_variables", "lbs", 2, 1} reads "add_variables() argument 'lbs' item 2[1]".
std::string describe(const Arg& arg) {
  std::string text = std::string(arg.function) + "() argument '" + arg.name + "'";
  if (arg.item >= 0) text += " item " + std::to_string(arg.item);
  if (arg.subitem >= 0) text += "[" + std::to_string(arg.subitem) + "]";
  return text;
}

// Returns false so that callers can return its result directly.
bool fail(PyObject* kind, const Arg& arg, const std::string& detail) {
  PyErr_SetString(kind, (describe(arg) + " " + detail).c_str());
  return false;
}

bool is_sequence_argument(PyObject* object, const Arg& arg) {
  // Exact lists and tuples are taken at once. A str supports the sequence protocol but is refused,
  // as is any object that matrix_kind names.
  if (PyList_CheckExact(object) || PyTuple_CheckExact(object)) return true;
  if (PyUnicode_Check(object) || !PySequence_Check(object)) {
    return fail(PyExc_TypeError, arg, "must be a sequence, not " + type_name(object));
  }
  if (const auto kind = matrix_kind(object)) return fail(PyExc_TypeError, arg, "must be a sequence, not " + *kind);
  return true;
}

bool convert_text(PyObject* object, const Arg& arg, std::string& out) {
  if (!PyUnicode_Check(object)) return fail(PyExc_TypeError, arg, "must be str, not " + type_name(object));
  Py_ssize_t size = 0;
  const char* utf8 = PyUnicode_AsUTF8AndSize(object, &size);
  // On a failed encoding Python has already set the exception.
  if (utf8 == nullptr) return false;
  out.assign(utf8, static_cast<std::size_t>(size));
  return true;
}

bool convert_char(PyObject* object, const Arg& arg, char32_t& out) {
  if (!PyUnicode_Check(object)) return fail(PyExc_TypeError, arg, "must be str, not " + type_name(object));
  const Py_ssize_t length = PyUnicode_GetLength(object);
  if (length != 1) {
    return fail(PyExc_ValueError, arg, "must be a single character, not a str of length " + std::to_string(length));
  }
  // The length is checked first so that the refusal can report it, for example "a str of length
  // 3".
  out = PyUnicode_ReadChar(object, 0);
  return true;
}

bool convert_char_sequence(PyObject* sequence, const Arg& arg, std::vector<char32_t>& out) {
  // Only exact str objects of length one are read here. Subclasses and wrong lengths go to
  // convert_char, which converts them or reports why not.
  auto one_character = [](PyObject* item, char32_t& value) {
    if (!PyUnicode_CheckExact(item) || PyUnicode_GET_LENGTH(item) != 1) return false;
    value = PyUnicode_READ_CHAR(item, 0);
    return true;
  };
  return convert_sequence_fast(sequence, arg, out, one_character, convert_char);
}

// Tried in order: exact float, exact int, NumPy scalar, then any type with __float__ or __index__.
// Since -1.0 is a legal result, errors are told apart with PyErr_Occurred; an int too large for a
// double gets its OverflowError prefixed by name_conversion_error.
bool convert_real(PyObject* object, const Arg& arg, double& out) {
  if (PyFloat_CheckExact(object)) {
    out = PyFloat_AS_DOUBLE(object);
    return true;
  }
  if (PyLong_CheckExact(object)) {
    out = PyLong_AsDouble(object);
    return !(out == -1.0 && PyErr_Occurred()) || name_conversion_error(arg);
  }
  if (const NumpyScalar scalar = numpy_scalar(object); scalar.found) {
    out = visit_items(scalar.type, scalar.value, [](const auto* value) { return static_cast<double>(*value); });
    return true;
  }
  if (!has_real(object)) return fail(PyExc_TypeError, arg, "must be real number, not " + type_name(object));
  out = PyFloat_AsDouble(object);
  return !(out == -1.0 && PyErr_Occurred()) || name_conversion_error(arg);
}

// A negative long long or an overflow below its range gives the negative refusal. An overflow
// above it is retried as unsigned: 2**63 overflows long long but reads as 9223372036854775808,
// while 2**64 has Python's error replaced by the size message.
bool convert_unsigned(PyObject* object, const Arg& arg, std::uint64_t& out) {
  PyRef value = index_value(object, arg);
  if (!value) return false;
  int overflow = 0;
  const long long small = PyLong_AsLongLongAndOverflow(value.get(), &overflow);
  if (overflow == 0) {
    if (small == -1 && PyErr_Occurred()) return false;
    if (small < 0) return fail(PyExc_OverflowError, arg, kNegativeDetail);
    out = static_cast<std::uint64_t>(small);
    return true;
  }
  if (overflow < 0) return fail(PyExc_OverflowError, arg, kNegativeDetail);
  out = PyLong_AsUnsignedLongLong(value.get());
  if (out == static_cast<std::uint64_t>(-1) && PyErr_Occurred()) {
    PyErr_Clear();
    return fail(PyExc_OverflowError, arg, "is too large for an unsigned 64-bit integer");
  }
  return true;
}

// For example, 2**31 reads as 2147483648, which exceeds the int maximum and raises OverflowError.
bool convert_int32(PyObject* object, const Arg& arg, int& out) {
  PyRef value = index_value(object, arg);
  if (!value) return false;
  int overflow = 0;
  const long long wide = PyLong_AsLongLongAndOverflow(value.get(), &overflow);
  if (overflow == 0 && wide == -1 && PyErr_Occurred()) return false;
  if (overflow != 0 || wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max()) {
    return fail(PyExc_OverflowError, arg, "does not fit a signed 32-bit integer");
  }
  out = static_cast<int>(wide);
  return true;
}

bool check_variable_index(std::uint64_t index, const Arg& arg) {
  if (index > kMaxGrbIndex) {
    return fail(PyExc_OverflowError, arg,
                "is a variable index above " + std::to_string(kMaxGrbIndex) + ", which Gurobi cannot address");
  }
  return true;
}

namespace {

// Negatives are refused before the cast, which would otherwise wrap them to large unsigned values.
template <class T>
bool is_variable_index(T value) {
  if constexpr (std::is_signed_v<T>) {
    if (value < 0) return false;
  }
  return static_cast<std::uint64_t>(value) <= kMaxGrbIndex;
}

// The refusal of an integer that is_variable_index turned down.
template <class T>
bool refuse_variable_index(T value, const Arg& arg) {
  // Gives a negative the same detail convert_unsigned uses and a too-large value the
  // check_variable_index message, so the NumPy and buffer routes match the slow route.
  if constexpr (std::is_signed_v<T>) {
    if (value < 0) return fail(PyExc_OverflowError, arg, kNegativeDetail);
  }
  return check_variable_index(static_cast<std::uint64_t>(value), arg);
}

}  // namespace

bool convert_variable_index(PyObject* object, const Arg& arg, std::uint64_t& out) {
  // An exact int that is negative or beyond the limit falls through to the slow route for its
  // message. For example, -3 reaches convert_unsigned and raises "must not be negative".
  if (PyLong_CheckExact(object)) {
    long long value = 0;
    if (exact_int_value(object, value) && is_variable_index(value)) {
      out = static_cast<std::uint64_t>(value);
      return true;
    }
  } else {
    const NumpyScalar scalar = numpy_scalar(object);
    // NumPy integer scalars are checked in their own type, without building a Python int.
    if (scalar.found && is_index_type(scalar.type)) {
      return visit_integer_items(scalar.type, scalar.value, [&](const auto* value) {
        if (!is_variable_index(*value)) return refuse_variable_index(*value, arg);
        out = static_cast<std::uint64_t>(*value);
        return true;
      });
    }
  }
  return convert_unsigned(object, arg, out) && check_variable_index(out, arg);
}

namespace {

// Calls `store(k, value)` for items [first, first + count) of an integer
// buffer, refusing the first that is no variable index.
template <class Store>
bool scan_variable_indices(const NumericBuffer& buffer, std::size_t first, std::size_t count, const Arg& arg,
                           Store&& store) {
  return visit_integer_items(buffer.type(), buffer.data(), [&](const auto* items) {
    for (std::size_t k = 0; k < count; ++k) {
      const auto value = items[first + k];
      // An item is described by its position within the slice, k, not by first + k.
      if (!is_variable_index(value)) return refuse_variable_index(value, arg.at(static_cast<Py_ssize_t>(k)));
      store(k, value);
    }
    return true;
  });
}

}  // namespace

template <class Index>
bool read_variable_indices(const NumericBuffer& buffer, std::size_t first, std::size_t count, const Arg& arg,
                           Index* out) {
  // Values that pass are at most kMaxGrbIndex, so they are narrowed into Index here.
  return scan_variable_indices(buffer, first, count, arg,
                               [out](std::size_t k, auto value) { out[k] = static_cast<Index>(value); });
}

bool check_variable_indices(const NumericBuffer& buffer, std::size_t first, std::size_t count, const Arg& arg) {
  return scan_variable_indices(buffer, first, count, arg, [](std::size_t, auto) {});
}

// A buffer that could not be obtained is false, and so reads item by item.
bool reads_as_indices(const NumericBuffer& buffer) { return buffer && is_index_type(buffer.type()); }

// The template is defined only in this file, so only these two index types can be used.
template bool read_variable_indices(const NumericBuffer&, std::size_t, std::size_t, const Arg&, std::uint64_t*);
template bool read_variable_indices(const NumericBuffer&, std::size_t, std::size_t, const Arg&, std::uint32_t*);

template <class Vector>
bool convert_real_sequence(PyObject* sequence, const Arg& arg, Vector& out) {
  // Lists and tuples take exact floats without a call; any other item goes through convert_real.
  auto exact_float = [](PyObject* item, double& value) {
    if (!PyFloat_CheckExact(item)) return false;
    value = PyFloat_AS_DOUBLE(item);
    return true;
  };
  if (PyList_CheckExact(sequence) || PyTuple_CheckExact(sequence)) {
    return convert_sequence_fast(sequence, arg, out, exact_float, convert_real);
  }
  // A buffer of any numeric type is taken whole, each item cast to double, so this route never
  // refuses an item.
  const NumericBuffer buffer(sequence, 1);
  if (!buffer) return convert_sequence_fast(sequence, arg, out, exact_float, convert_real);
  reserve_more(out, buffer.rows());
  // Appended from the items: a resize first would clear the space only for
  // it to be written over.
  visit_items(buffer.type(), buffer.data(), [&](const auto* values) {
    out.insert(out.end(), values, values + buffer.rows());
  });
  return true;
}

template <class Vector>
bool convert_variable_index_sequence(PyObject* sequence, const Arg& arg, Vector& out) {
  using Index = typename Vector::value_type;
  // Exact ints within the limit are stored directly. Every other item, including out-of-range
  // ints, goes through convert_variable_index for its conversion or refusal.
  auto item_by_item = [&] {
    auto exact_int = [](PyObject* item, Index& index) {
      long long value = 0;
      if (!PyLong_CheckExact(item) || !exact_int_value(item, value) || !is_variable_index(value)) return false;
      index = static_cast<Index>(value);
      return true;
    };
    return convert_sequence_fast(sequence, arg, out, exact_int, [](PyObject* item, const Arg& item_arg, Index& index) {
      std::uint64_t value = 0;
      if (!convert_variable_index(item, item_arg, value)) return false;
      index = static_cast<Index>(value);
      return true;
    });
  };
  if (PyList_CheckExact(sequence) || PyTuple_CheckExact(sequence)) return item_by_item();
  const NumericBuffer buffer(sequence, 1);
  if (!reads_as_indices(buffer)) return item_by_item();
  const std::size_t start = out.size();
  reserve_more(out, buffer.rows());
  // For a LargeVector the new slots are default-initialised by the allocator's construct and left
  // unwritten until read_variable_indices fills them.
  out.resize(start + buffer.rows());
  if (read_variable_indices(buffer, 0, buffer.rows(), arg, out.data() + start)) return true;
  // On a refusal, `out` is cut back to the items it held before this call.
  out.resize(start);
  return false;
}

// Explicit instantiations for the vector types the header names.
template bool convert_real_sequence(PyObject*, const Arg&, std::vector<double>&);
template bool convert_real_sequence(PyObject*, const Arg&, kesto::LargeVector<double>&);
template bool convert_variable_index_sequence(PyObject*, const Arg&, std::vector<std::uint64_t>&);
template bool convert_variable_index_sequence(PyObject*, const Arg&, std::vector<std::uint32_t>&);
template bool convert_variable_index_sequence(PyObject*, const Arg&, kesto::LargeVector<std::uint32_t>&);

// For example, length 2, needed 3 and needed_for "bounds" give "... has 2 items, fewer than the 3
// bounds".
bool check_length(std::size_t length, std::size_t needed, const Arg& arg, const std::string& needed_for) {
  if (length >= needed) return true;
  return fail(PyExc_ValueError, arg,
              "has " + std::to_string(length) + " items, fewer than the " + std::to_string(needed) + " " + needed_for);
}

}  // namespace velkin
