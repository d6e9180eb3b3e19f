#!/usr/bin/python3
"""Rewrites PaddleOCR's PP-OCRv4 ONNX models into graphs that OpenCV 4.6's DNN importer loads.

  rewrite_models.py DET.onnx REC.onnx OUTDIR WIDTH...

- detector: every Clip takes its bounds from constant inputs (opset 11); OpenCV 4.6 reads them only
  as attributes, so the constants become attributes.
- recogniser: its input width is dynamic and its reshapes take their sizes from Shape nodes, which
  OpenCV 4.6 cannot follow. One file per fixed width (rec_W.onnx) is written, the input fixed at
  1x3x48xW and every Reshape given the constant size shape inference finds for it.
Needs only Debian's python3-onnx (and numpy).
"""
import sys

import numpy as np
import onnx
import onnx.mapping
from onnx import helper, numpy_helper, shape_inference


def constant_values(graph):
    values = {i.name: numpy_helper.to_array(i) for i in graph.initializer}
    for node in graph.node:
        if node.op_type == "Constant":
            values[node.output[0]] = numpy_helper.to_array(node.attribute[0].t)
    return values


def drop_unused(graph):
    # Constants no longer read by any node go, so OpenCV does not import dead tensors.
    while True:
        used = {i for n in graph.node for i in n.input} | {o.name for o in graph.output}
        dead = [n for n in graph.node if all(o not in used for o in n.output)]
        if not dead:
            break
        for n in dead:
            graph.node.remove(n)
    used = {i for n in graph.node for i in n.input}
    for init in [i for i in graph.initializer if i.name not in used]:
        graph.initializer.remove(init)


def rewrite_detector(path, out):
    model = onnx.load(path)
    graph = model.graph
    values = constant_values(graph)
    for node in graph.node:
        if node.op_type != "Clip" or len(node.input) == 1:
            continue
        bounds = [float(values[name]) if name else None for name in list(node.input)[1:3]]
        del node.input[1:]
        if bounds[0] is not None:
            node.attribute.append(helper.make_attribute("min", bounds[0]))
        if len(bounds) > 1 and bounds[1] is not None:
            node.attribute.append(helper.make_attribute("max", bounds[1]))
    drop_unused(graph)
    onnx.save(model, out)


def fix_input(graph, dims):
    shape = graph.input[0].type.tensor_type.shape
    for dim, value in zip(shape.dim, dims):
        dim.Clear()
        dim.dim_value = value


def known_shapes(model):
    inferred = shape_inference.infer_shapes(model)
    shapes = {}
    for info in list(inferred.graph.value_info) + list(inferred.graph.output):
        dims = info.type.tensor_type.shape.dim
        if dims and all(d.HasField("dim_value") for d in dims):
            shapes[info.name] = [d.dim_value for d in dims]
    return shapes


def evaluate(node, args):
    """The ops the recogniser's shape computations use, on constant inputs."""
    attrs = {a.name: helper.get_attribute_value(a) for a in node.attribute}
    op = node.op_type
    if op == "Cast":
        return args[0].astype(onnx.mapping.TENSOR_TYPE_TO_NP_TYPE[attrs["to"]])
    if op == "Slice":
        result = args[0]
        for axis, start, end in zip(attrs["axes"], attrs["starts"], attrs["ends"]):
            index = [slice(None)] * result.ndim
            index[axis] = slice(start, end)
            result = result[tuple(index)]
        return result
    if op == "Concat":
        return np.concatenate([a.reshape(-1) if a.ndim == 0 else a for a in args], axis=attrs["axis"])
    if op == "Unsqueeze":
        return np.expand_dims(args[0], tuple(attrs["axes"]))
    if op == "Squeeze":
        return np.squeeze(args[0], tuple(attrs["axes"]))
    if op == "Gather":
        return np.take(args[0], args[1], axis=attrs.get("axis", 0))
    return None


def fold_shapes(model):
    """Replaces every Shape node (its input's size is fixed now) and the constant arithmetic after
    it by constants; returns whether anything changed."""
    graph = model.graph
    shapes = known_shapes(model)
    values = constant_values(graph)
    changed = False
    for node in list(graph.node):
        if node.op_type == "Constant":
            continue
        if node.op_type == "Shape" and node.input[0] in shapes:
            result = np.array(shapes[node.input[0]], dtype=np.int64)
        elif node.input and all(name in values for name in node.input if name):
            result = evaluate(node, [values[name] for name in node.input])
            if result is None:
                continue
        else:
            continue
        values[node.output[0]] = result
        index = list(graph.node).index(node)
        graph.node.remove(node)
        graph.node.insert(index, helper.make_node("Constant", [], [node.output[0]],
                                                  value=numpy_helper.from_array(np.asarray(result))))
        changed = True
    return changed


def spell_out_broadcasts(model):
    """OpenCV 4.6 applies a one-dimensional constant of Mul/Add to the input's second axis (a
    channel scale); the attention blocks mean the last axis of a 3-D tensor. The constant is spelt
    out to the tensor's whole (fixed) shape, which the importer applies element by element."""
    graph = model.graph
    shapes = known_shapes(model)
    constants = {n.output[0]: n for n in graph.node if n.op_type == "Constant"}
    initializers = {i.name: i for i in graph.initializer}
    for node in graph.node:
        if node.op_type not in ("Mul", "Add", "Sub", "Div") or len(node.input) != 2:
            continue
        for position, name in enumerate(node.input):
            other = shapes.get(node.input[1 - position])
            if other is None or len(other) < 3:
                continue
            if name in constants:
                value = numpy_helper.to_array(constants[name].attribute[0].t)
            elif name in initializers:
                value = numpy_helper.to_array(initializers[name])
            else:
                continue
            if value.ndim != 1 or value.size == 1 or value.size != other[-1]:
                continue
            reshaped = np.ascontiguousarray(np.broadcast_to(value, other))
            new_name = f"{name}_rank{len(other)}_{node.name or node.output[0]}"
            graph.initializer.append(numpy_helper.from_array(reshaped, new_name))
            node.input[position] = new_name


def rewrite_recogniser(path, out, width):
    model = onnx.load(path)
    graph = model.graph
    fix_input(graph, [1, 3, 48, width])
    while fold_shapes(model):
        pass
    if any(n.op_type == "Shape" for n in graph.node):
        sys.exit(f"shapes left unfolded at width {width}")
    spell_out_broadcasts(model)
    drop_unused(graph)
    onnx.save(model, out)


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    det, rec, outdir = sys.argv[1:4]
    rewrite_detector(det, f"{outdir}/det.onnx")
    for width in sys.argv[4:]:
        rewrite_recogniser(rec, f"{outdir}/rec_{int(width)}.onnx", int(width))


if __name__ == "__main__":
    main()
