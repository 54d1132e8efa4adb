-- Registers the fiscal documents refer to: states and their ICMS destination regions,
-- materials, products with their ICMS group, the ICMS rules of a group, order and entry
-- categories.

-- ICMS destination regions: a rule of an ICMS group applies to the customer's region.
CREATE TABLE brexo_mat.regiao_uf (
    codigo_regiao_uf numeric(2) PRIMARY KEY,
    descricao        varchar(60) NOT NULL
);

CREATE TABLE brexo_mat.estado (
    uf               varchar(2) PRIMARY KEY,
    nome             varchar(40) NOT NULL,
    codigo_regiao_uf numeric(2) REFERENCES brexo_mat.regiao_uf
);
CREATE INDEX estado_regiao_idx ON brexo_mat.estado (codigo_regiao_uf);

CREATE TABLE brexo_mat.material (
    codigo_material numeric(10) PRIMARY KEY,
    descricao       varchar(120) NOT NULL,
    unidade         varchar(6) NOT NULL DEFAULT 'UN',
    ncm             varchar(8)
);

-- An ICMS group gathers the products that follow the same ICMS rules.
CREATE TABLE brexo_ven.grupo_icms (
    sequencial_grupo_icms numeric(10) PRIMARY KEY,
    descricao             varchar(60) NOT NULL
);

-- Products sold; each is made of one material and follows one ICMS group.
CREATE TABLE brexo_ven.produto (
    codigo_produto        numeric(10) PRIMARY KEY,
    codigo_material       numeric(10) NOT NULL REFERENCES brexo_mat.material,
    descricao             varchar(120) NOT NULL,
    sequencial_grupo_icms numeric(10) REFERENCES brexo_ven.grupo_icms
);
CREATE INDEX produto_material_idx ON brexo_ven.produto (codigo_material);
CREATE INDEX produto_grupo_icms_idx ON brexo_ven.produto (sequencial_grupo_icms);

-- Order categories (sale, own consumption, purchase return, ...).
CREATE TABLE brexo_ven.categoria_pedido (
    sequencial_categoria_pedido numeric(10) PRIMARY KEY,
    codigo_categoria            numeric(6) NOT NULL UNIQUE,
    descricao                   varchar(60) NOT NULL
);

-- The ICMS rule of a group for one order category and one destination region.
CREATE TABLE brexo_ven.item_grupo_icms (
    sequencial_item_grupo_icms  numeric(10) PRIMARY KEY,
    sequencial_grupo_icms       numeric(10) NOT NULL REFERENCES brexo_ven.grupo_icms,
    sequencial_categoria_pedido numeric(10) NOT NULL REFERENCES brexo_ven.categoria_pedido,
    destino                     numeric(2) NOT NULL REFERENCES brexo_mat.regiao_uf,
    cfop                        numeric(4),
    cst_icms                    varchar(3),
    aliquota_icms               numeric(5, 2),
    aliquota_reducao_icms       numeric(7, 4)
);
CREATE INDEX item_grupo_icms_grupo_idx
    ON brexo_ven.item_grupo_icms (sequencial_grupo_icms, sequencial_categoria_pedido, destino);

-- Entry categories of incoming documents (raw material, use and consumption, ...).
CREATE TABLE brexo_fis.categoria_entrada (
    sequencial_categoria_entrada numeric(10) PRIMARY KEY,
    codigo_categoria             numeric(6) NOT NULL UNIQUE,
    descricao                    varchar(60) NOT NULL
);
