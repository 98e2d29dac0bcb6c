/*
 * Names the three kinds of toast and declares their conversion to text.
 */
#pragma once

#include <QString>

enum class ToastType { success, fail, info };

// "ToastType.success", "ToastType.fail", "ToastType.info".
QString toString(ToastType type);
