# Builds one long string piece by piece. In a function, where Python too appends in place.
def build(n):
    text = ""
    for i in range(1, n + 1):
        text += str(i % 100) + ","
    return text


print(len(build(int("@N@"))))
